// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the list screen shows on a folder as the table of sametext_items.h: dump_sametext FOLDER.
#include "core/files/catalogue.h"
#include "tests/support/fakes.h"
#include "ui/common/look.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>

using namespace core;
// Puts a backslash before each double quote and each backslash, so that the text can stand inside
// the u"..." literal that item prints: a"b comes out as a\"b.
static QString esc(const QString& s)
{
    QString r;
    for (QChar c : s) {
        if (c == '"' || c == '\\')
            r += '\\';
        r += c;
    }
    return r;
}
// Prints one row of the table: r, given in w's own coordinates, is moved to those of top, so w
// must lie somewhere inside top. An empty text gives no row.
static void item(QWidget* top, QWidget* w, QRect r, const QString& text, int align)
{
    if (text.isEmpty())
        return;
    QRect g(w->mapTo(top, r.topLeft()), r.size());
    std::printf("    {%d, %d, %d, %d, %.2f, %s, 0x%x, u\"%s\"},\n", g.x(), g.y(), g.width(), g.height(),
                w->font().pointSizeF(), w->font().bold() ? "true" : "false", align, qPrintable(esc(text)));
}
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    Catalogue catalogue(argv[1]);
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakePrinter printer;
    Form2 list(catalogue, boxes, clock, printer, argv[1]);
    list.show();
    QApplication::setActiveWindow(&list);
    // The pending show and activation events are handled here, before any geometry or text is read
    // below.
    QApplication::processEvents();
    for (QWidget* w : list.findChildren<QWidget*>()) {
        // Asks about visibility relative to the list window, so a control hidden itself or through
        // a parent is left out.
        if (!w->isVisibleTo(&list))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            item(&list, l, l->contentsRect(), l->text(), int(l->alignment()));
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            item(&list, e, e->rect().adjusted(2, 2, -2, -2), e->text(), int(e->alignment()));
        else if (auto* b = qobject_cast<QPushButton*>(w))
            item(&list, b, b->rect(), b->text(), int(Qt::AlignCenter));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            item(&list, g, QRect(8, 0, g->width() - 16, 16), g->title(), int(Qt::AlignHCenter | Qt::AlignTop));
        else if (auto* lw = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < lw->count(); ++i)
                item(&list, lw->viewport(), lw->visualItemRect(lw->item(i)), lw->item(i)->text(),
                     int(Qt::AlignLeft | Qt::AlignVCenter));
    }
}
