// Commands whose menu items and buttons are in place but whose work is not
// built yet: choosing one does nothing.
#include "ui/mainUnit.h"

void TForm1::SaveAsMenuClick() {}
void TForm1::SetPassMenuClick() {}
void TForm1::NoteMenuClick() {}
void TForm1::Image1DblClick() {}
void TForm1::AddBookMarkMenuClick() {}
void TForm1::CutMenuClick() {}
void TForm1::CopyMenuClick() {}
void TForm1::PasteMenuClick() {}
void TForm1::ShowNoteMenuClick() {}
void TForm1::N19Click(int) {}
void TForm1::PrintMenuClick() {}
void TForm1::ShowListedItem(QTreeWidgetItem*) {}
void TForm1::DelPMenuClick() {}
