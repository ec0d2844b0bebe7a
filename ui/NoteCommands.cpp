// Notes: the note editor command, and hiding, showing and dragging the note pane.
#include "ui/NoteCommands.h"

#include "catalogue/CatalogueItems.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/NoteUnit.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"

#include <QAction>
#include <QEvent>
#include <QPlainTextEdit>
#include <QSplitter>

namespace {

constexpr int NotePaneMinimum = 180; // the splitter's minimum size, for both sides
constexpr int ShownNotePane = 180;
constexpr int HiddenNotePane = 1;
constexpr int ShownFrom = 10; // a pane this high or more counts as shown

// Reports double-clicks on the watched widget as the owner's signal.
class DoubleClickWatch : public QObject {
public:
    DoubleClickWatch(NoteCommands* owner) : QObject(owner), owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit owner_->noteDoubleClicked();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    NoteCommands* owner_;
};

} // namespace

NoteCommands::NoteCommands(CommandContext& context, QSplitter* splitter, QWidget* pane,
                           QPlainTextEdit* note)
    : QObject(&context), context_(context), Splitter2(splitter), Panel6(pane), Memo1(note) {
    setObjectName(QStringLiteral("NoteCommands"));
    // The pane may be 1 pixel high (hidden by the menu) or 0 (snapped shut);
    // the splitter then takes no minimum from the pane's contents.
    Panel6->setSizePolicy(Panel6->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    Splitter2->setChildrenCollapsible(true);
    // The pane takes its new height when the drag ends, and the limits apply then.
    Splitter2->setOpaqueResize(false);
    Memo1->viewport()->installEventFilter(new DoubleClickWatch(this));
    QWidget* w = context.window;
    const auto editNote = [this] { NoteMenuClick(); };
    AddCommand(w, {"NoteMenu", "更改备注(&N)...", "给当前目录或图片添加/修改注释", 15}, editNote);
    QAction* popup = AddCommand(w, {"NotePopupMenu", "更改注释...", "更改注释", 15}, editNote);
    showNoteItem_ =
        AddCommand(w, {"ShowNoteMenu", "注释", "显示/隐藏注释栏"}, [this] { ShowNoteMenuClick(); });
    showNoteItem_->setCheckable(true);
    showNoteItem_->setChecked(true);
    connect(context.current, &CurrentItem::changed, this,
            [this, popup] { popup->setEnabled(bool(context_.current->of(ItemRole::Catalogue))); });
}

int NoteCommands::NotePaneHeight() const {
    return Splitter2->sizes().value(1);
}

void NoteCommands::SetNotePaneHeight(int height) {
    const QList<int> sizes = Splitter2->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    Splitter2->setSizes({std::max(0, total - height), height});
}

void NoteCommands::NoteMenuClick() {
    const ActedOn selected = context_.current->take(ItemRole::CatalogueShown);
    if (!selected)
        return;
    CatalogueItems& items = context_.catalogue->items();
    TForm2 editor(context_.window);
    editor.setNote(context_.viewer->ShownNote());
    editor.setWindowTitle(editor.windowTitle() + QStringLiteral("--[") + items.text(selected.id) +
                          QLatin1Char(']'));
    if (Prompts::Exec(editor) != QDialog::Accepted)
        return;
    const QString note = editor.note();
    // Unchanged: nothing is written, the stored note stays byte for byte.
    if (note == context_.viewer->ShownNote())
        return;
    // A row gone from under the program gets no new row; the pane keeps its text.
    if (items.writeNote(selected.id, note))
        context_.viewer->ShowNote(note);
}

void NoteCommands::ShowNoteMenuClick() {
    SetNotePaneHeight(showNoteItem_->isChecked() ? ShownNotePane : HiddenNotePane);
}

void NoteCommands::Splitter2Moved() {
    const QList<int> sizes = Splitter2->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    int pane = sizes.value(1);
    if (pane <= NotePaneMinimum)
        pane = 0; // snaps shut
    else if (total - pane < NotePaneMinimum)
        pane = std::max(0, total - NotePaneMinimum); // the tabs keep their minimum
    if (pane != sizes.value(1))
        SetNotePaneHeight(pane);
    showNoteItem_->setChecked(NotePaneHeight() >= ShownFrom);
}
