// Showing an item: its note, and for a picture the picture itself.
#include "store/ItemRows.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"

#include <QLabel>
#include <QPlainTextEdit>

void TForm1::ShowItem(qint32 id) {
    Image2->hide();
    ZoomFactor = 1.0f;
    const std::optional<ItemRow> row = ReadItemRow(ADOConnection1, id);
    if (!row) {
        Prompts::Box(this, Prompts::BoxKind::Warning, QStringLiteral("没有图片可显示!"));
        return;
    }
    Memo1->setPlainText(row->note);
}
