// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/clickablelabel.h"
#include "ui/common/look.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// A label that acts (Tab focus) and one that does not, alike in everything else, side by side in one window.
struct Pair {
    QWidget window;
    ClickableLabel* acting = new ClickableLabel(&window);
    ClickableLabel* plain = new ClickableLabel(&window);

    Pair(const QFont& font, Qt::Alignment alignment)
    {
        QObject::connect(acting, &ClickableLabel::clicked, &window, [] {});
        int left = 0;
        for (ClickableLabel* label : {acting, plain}) {
            label->setFont(font);
            label->setAlignment(alignment);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setGeometry(left, 0, 90, 17);
            setBackgroundColour(label, Qt::white);
            left += 100;
        }
        window.resize(200, 17);
    }
};

} // namespace

class TestClickableLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void actingLabel_drawsItsTextAsAPlainLabel_data();
    void actingLabel_drawsItsTextAsAPlainLabel();
};

void TestClickableLabel::actingLabel_drawsItsTextAsAPlainLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");

    QTest::newRow("remaining count") << "12" << 9.75 << true << int(Qt::AlignCenter);
    QTest::newRow("name with trailing blanks")
        << "ティッシュ　５箱    " << 9.0 << false << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("negative count, right") << "-3" << 9.75 << true << int(Qt::AlignRight | Qt::AlignVCenter);
}

void TestClickableLabel::actingLabel_drawsItsTextAsAPlainLabel()
{
    QFETCH(QString, text);
    QFETCH(double, pointSize);
    QFETCH(bool, bold);
    QFETCH(int, alignment);

    Pair pair(screenFont(pointSize, bold), Qt::Alignment(alignment));
    QCOMPARE(pair.acting->focusPolicy(), Qt::TabFocus);
    pair.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    // The window gave it focus; its focus frame is not what is compared.
    pair.acting->clearFocus();
    // Set after it is shown, as the list page sets its rows, and again, as a page turn does.
    for (const QString& shown : {QStringLiteral("0"), text}) {
        pair.acting->setText(shown);
        pair.plain->setText(shown);
    }
    QCOMPARE(pair.acting->sizeHint(), pair.plain->sizeHint());
    QCOMPARE(pair.acting->grab().toImage(), pair.plain->grab().toImage());
}

QTEST_MAIN(TestClickableLabel)
#include "tst_clickablelabel.moc"
