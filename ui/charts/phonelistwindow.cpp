// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/phonelistwindow.h"

#include "core/rules/phonelist.h"
#include "ui/charts/chartoutput.h"
#include "ui/charts/chartsmodule.h"
#include "ui/charts/qrcodeimage.h"
#include "ui/common/announce.h"
#include "ui/common/messageboxes.h"
#include "ui/common/taborder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace core;

namespace {

// Pixels per module on screen: a version 25 code (117 modules and its margin) stays under 400 pixels.
constexpr int kScreenScale = 3;
// In the saved picture, large enough to print or show on another screen.
constexpr int kSavedScale = 8;

} // namespace

// The lines are split once, here, into texts that fitsOneQrCode accepts; from then on the window
// only moves m_shown through m_codes.
PhoneListWindow::PhoneListWindow(const QStringList& lines, MessageBoxes& boxes, ChartOutput& output)
    : SideWindow(QStringLiteral("スマホに送る")), m_boxes(boxes), m_output(output),
      m_codes(splitIntoCodes(lines, fitsOneQrCode))
{
    auto* layout = new QVBoxLayout(this);
    m_heading = newHeading(this, false);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setAlignment(Qt::AlignCenter);
    // With a margin of four modules on each side, the largest code named above takes (117 + 8) × 3
    // = 375 pixels, so paging between codes of different sizes does not resize the window.
    m_code->setMinimumSize(400, 400);
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("page"));
    m_page->setTextFormat(Qt::PlainText);
    m_page->setAlignment(Qt::AlignCenter);

    m_previous = newButton(QStringLiteral("前へ"), QStringLiteral("previous"), this);
    m_next = newButton(QStringLiteral("次へ"), QStringLiteral("next"), this);
    QPushButton* save = newButton(QStringLiteral("PNG保存"), QStringLiteral("savePng"), this);
    QPushButton* close = newButton(QStringLiteral("閉じる"), QStringLiteral("close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_page, 1);
    buttons->addWidget(m_next);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(save);
    actions->addWidget(close);

    setTabPath({m_previous, m_next, save, close});

    layout->addWidget(m_heading);
    layout->addWidget(m_code, 1);
    layout->addLayout(buttons);
    layout->addLayout(actions);

    connect(m_previous, &QPushButton::clicked, this, &PhoneListWindow::showPrevious);
    connect(m_next, &QPushButton::clicked, this, &PhoneListWindow::showNext);
    connect(save, &QPushButton::clicked, this, &PhoneListWindow::savePng);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Comes last because it writes to the labels and buttons made above. The window is not visible
    // yet, so nothing is announced.
    showCode(0);
}

// Drawn anew at the saved scale rather than enlarged from the screen's pixmap. Without codes the
// image is null, and saving it fails.
QImage PhoneListWindow::codeImage() const
{
    return m_codes.isEmpty() ? QImage() : qrCodeImage(m_codes[m_shown], kSavedScale);
}

// An index out of range changes nothing, so showNext on the last code and showPrevious on the
// first are harmless.
void PhoneListWindow::showCode(int index)
{
    if (m_codes.isEmpty() || index < 0 || index >= m_codes.size())
        return;
    // codeImage and savePng read this, so a saved picture is the code on screen.
    m_shown = index;
    const qsizetype count = m_codes.size();
    // Index 1 of three codes gives 2/3.
    const QString page = QStringLiteral("%1/%2").arg(index + 1).arg(count);
    const QString heading =
        count == 1 ? QStringLiteral("スマホのカメラでこのコードを読むと、買い物リストが文字で出ます。")
                   : QStringLiteral("買い物リストはコード%1枚です。スマホのカメラで1枚ずつ読んでください（%2）。")
                         .arg(count)
                         .arg(page);
    m_heading->setText(heading);
    m_heading->setAccessibleName(heading);
    m_code->setPixmap(QPixmap::fromImage(qrCodeImage(m_codes[index], kScreenScale)));
    m_code->setAccessibleName(QStringLiteral("QRコード %1").arg(page));
    m_page->setText(page);
    // Spoken as 3枚中2枚目 where the label shows 2/3.
    m_page->setAccessibleName(QStringLiteral("%1枚中%2枚目").arg(count).arg(index + 1));
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index + 1 < count);
    // A single code needs no paging, so the page number and both buttons disappear.
    m_page->setVisible(count > 1);
    m_previous->setVisible(count > 1);
    m_next->setVisible(count > 1);
    // Only a change in an open window is announced; the code shown by the constructor is not.
    if (isVisible())
        announce(this, m_page->accessibleName());
}

void PhoneListWindow::savePng()
{
    // The number keeps the suggested names of several codes apart: the second one is offered as
    // 買い物リスト2.png.
    const QString suggested =
        m_codes.size() > 1 ? QStringLiteral("買い物リスト%1.png").arg(m_shown + 1) : QStringLiteral("買い物リスト.png");
    const QString path = m_output.pngPath(this, suggested);
    if (path.isEmpty())
        return;
    // Through a save file: a failed write leaves a file that was there as it was.
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. The target is replaced only by commit;
    // without it the save file drops what was written. The format must be named, since a device
    // gives no file extension to tell it from.
    if (!file.open(QIODevice::WriteOnly) || !codeImage().save(&file, "PNG") || !file.commit())
        m_boxes.inform(
            this,
            QStringLiteral("画像「%1」を保存できませんでした。保存先と書き込みの許可を確かめてください。").arg(path));
}

// Picked by the module's visit when the data holds a PhoneListRequest. The new window has no
// parent, so the caller takes charge of it.
QWidget* newChartWindow(const PhoneListRequest& request, const ChartContext& context)
{
    return new PhoneListWindow(request.lines, context.boxes, context.output);
}
