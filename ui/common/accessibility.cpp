// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibility.h"

#include "clickablelabel.h"
#include "filledcircle.h"

#include <QAccessibleWidget>

namespace {

class ClickableLabelAccessible final : public QAccessibleWidget {
public:
    explicit ClickableLabelAccessible(ClickableLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // Asked anew each time: whether the label acts depends on what the screen connected to it.
    QAccessible::Role role() const override { return label()->acts() ? QAccessible::Button : QAccessible::StaticText; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QString name = label()->accessibleName();
        if (name.isEmpty())
            name = label()->text().trimmed();
        // An empty row of the list page still has to be found and named.
        if (name.isEmpty())
            name = QStringLiteral("空欄");
        return name;
    }

    QStringList actionNames() const override { return label()->acts() ? QStringList{pressAction()} : QStringList(); }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && label()->acts() && label()->isEnabled())
            label()->click();
    }

private:
    ClickableLabel* label() const { return static_cast<ClickableLabel*>(widget()); }
};

QAccessibleInterface* programWidgets(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ClickableLabel"))
        return new ClickableLabelAccessible(static_cast<ClickableLabel*>(object));
    if (className == QLatin1String("FilledCircle"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic,
                                     QString::fromUtf16(kLowStockName));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(programWidgets);
}
