// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/accessibility.h"

#include "ui/common/clickablelabel.h"
#include "ui/common/filledcircle.h"
#include "ui/common/lineeditaccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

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

// A plain widget takes the role it was given; a screen built on one would otherwise be a filler, which has no title
// to read. Asked anew each time: the interface may be made while the widget is being built, before its role is set.
class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role fallback) : QAccessibleWidget(widget, fallback) {}

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kAccessibleRoleProperty);
        if (role.isValid())
            return QAccessible::Role(role.toInt());
        const Qt::WindowType type = widget()->windowType();
        const bool screen = widget()->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
        if (QAccessibleWidget::role() == QAccessible::Client && screen)
            return QAccessible::Window;
        return QAccessibleWidget::role();
    }

    // A window without a title yet (a browser window before its first page) is called what its title bar shows.
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty() && widget()->isWindow())
            text = QGuiApplication::applicationDisplayName();
        return text;
    }
};

QAccessibleInterface* programWidgets(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("ClickableLabel"))
        return new ClickableLabelAccessible(static_cast<ClickableLabel*>(object));
    if (className == QLatin1String("FilledCircle"))
        return new QAccessibleWidget(widget, QAccessible::Graphic, QString::fromUtf16(kLowStockName));
    if (className == QLatin1String("QLineEdit"))
        return new LineEditAccessible(static_cast<QLineEdit*>(object));
    if (className == QLatin1String("QMessageBox"))
        return new RoleAccessible(widget, QAccessible::AlertMessage);
    if (className == QLatin1String("QWidget"))
        return new RoleAccessible(widget, QAccessible::Client);
    return nullptr;
}

class CurrentLineOnFocus final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        // After the focus has settled: a line that was current already is made current again, since the screen
        // reader hears of the line only when the current one changes.
        QPointer<QAbstractItemView> view = static_cast<QAbstractItemView*>(watched);
        QTimer::singleShot(0, view, [view] {
            QAbstractItemModel* model = view ? view->model() : nullptr;
            if (!model || !view->hasFocus() || model->rowCount(view->rootIndex()) == 0)
                return;
            QModelIndex line = view->currentIndex();
            if (!line.isValid())
                line = model->index(0, 0, view->rootIndex());
            // NoUpdate: the line becomes current without being selected, which would mean something to the screen.
            QItemSelectionModel* selection = view->selectionModel();
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            selection->setCurrentIndex(line, QItemSelectionModel::NoUpdate);
        });
        return false;
    }
};

} // namespace

std::function<void(QAccessibleEvent*)>& accessibilityEventRecorder()
{
    static std::function<void(QAccessibleEvent*)> recorder;
    return recorder;
}

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(programWidgets);
}

void tellFocusAgain(QWidget* focused)
{
    if (!focused)
        return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    if (accessibilityEventRecorder())
        accessibilityEventRecorder()(&event);
    QAccessible::updateAccessibility(&event);
}

void readCurrentLineOnFocus(QAbstractItemView* view)
{
    static CurrentLineOnFocus* filter = new CurrentLineOnFocus(qApp);
    view->installEventFilter(filter);
}
