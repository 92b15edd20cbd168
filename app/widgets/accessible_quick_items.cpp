#include "app/widgets/accessible_quick_items.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextinput_p.h>
#include <QtQuickTemplates2/private/qquickoverlay_p_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>

namespace mervanta {

namespace {

// The text input `object` is when its echo mode hides what it holds; null
// for any other object and for a field that shows its text.
const QQuickTextInput* hidingTextInput(const QObject* object)
{
    const auto* input = qobject_cast<const QQuickTextInput*>(object);
    return input && input->echoMode() != QQuickTextInput::Normal ? input : nullptr;
}

// What `input` shows for `length` characters of its text: its mask
// character as many times, nothing when it echoes nothing.
QString maskedText(const QQuickTextInput& input, qsizetype length)
{
    if (input.echoMode() == QQuickTextInput::NoEcho || input.passwordCharacter().isEmpty())
        return QString();
    return QString(length, input.passwordCharacter().front());
}

// Whether a modal popup (a dialog, a sheet) shows in `item`'s window and
// `item` is not part of one: the page behind a modal popup is not there for
// the user, who cannot reach it until the popup closes.
bool behindModalPopup(const QQuickItem* item)
{
    const QQuickWindow* window = item->window();
    // The window's overlay, where its popups show, if it has one (asking
    // QQuickOverlay::overlay() would make one).
    auto* overlay = window ? qobject_cast<QQuickOverlay*>(window->property("_q_QQuickOverlay").value<QObject*>())
                           : nullptr;
    if (!overlay)
        return false;
    bool modalShown = false;
    for (QQuickPopup* popup : std::as_const(QQuickOverlayPrivate::get(overlay)->allPopups)) {
        if (!popup->isVisible())
            continue;
        const QQuickItem* popupItem = popup->popupItem();
        if (popupItem == item || popupItem->isAncestorOf(item))
            return false;
        modalShown = modalShown || popup->isModal();
    }
    return modalShown;
}

// Qt Quick's interface of an item, with a hidden field's text masked, a
// password field named, a disabled item's state told and the page behind a
// modal popup hidden.
class MaskingQuickItemAccessible final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (item() && !item()->isEnabled())
            state.disabled = true;
        if (item() && behindModalPopup(item())) {
            state.invisible = true;
            state.offscreen = true;
            state.focusable = false;
        }
        return state;
    }

    // A row of a list that is a button (a delegate a tap chooses) offers the
    // press a button offers: Qt offers it by role only, and keeps its own
    // role for its controls whatever the view says.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleQuickItem::actionNames();
        if (isButtonRow() && !names.contains(QAccessibleActionInterface::pressAction()))
            names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }
    // A reader's press on a button clicks it, as the pointer does: Qt 6.4
    // offers the press on its buttons and does nothing with it. A button
    // whose view handles the press itself (Accessible.onPressAction) is left
    // to that handler; a checkable one is toggled first, as a click does.
    void doAction(const QString& actionName) override
    {
        if (actionName == QAccessibleActionInterface::pressAction() && item() &&
            item()->inherits("QQuickAbstractButton")) {
            QQuickAccessibleAttached* attached = QQuickAccessibleAttached::attachedProperties(item());
            if (attached && attached->doAction(actionName))
                return;
            if (!item()->isEnabled())
                return;
            if (item()->property("checkable").toBool()) {
                QMetaObject::invokeMethod(item(), "toggle");
                QMetaObject::invokeMethod(item(), "toggled");
            }
            QMetaObject::invokeMethod(item(), "clicked");
            return;
        }
        QAccessibleQuickItem::doAction(actionName);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) {
            if (const QQuickTextInput* input = hidingTextInput(object()))
                return maskedText(*input, input->text().size());
        }
        const QString text = QAccessibleQuickItem::text(kind);
        // Qt leaves a password field unnamed; its caption names it.
        if (kind == QAccessible::Name && text.isEmpty() && state().passwordEdit)
            return object()->property("placeholderText").toString();
        return text;
    }

    QString text(int startOffset, int endOffset) const override
    {
        if (hidingTextInput(object())) {
            const QString all = text(QAccessible::Value);
            const int start = std::clamp(startOffset, 0, int(all.size()));
            const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
            return all.mid(start, end - start);
        }
        return QAccessibleQuickItem::text(startOffset, endOffset);
    }

    // The spans around an offset of a hidden field's text: a character of
    // its mask, else the whole mask as one word, sentence and line.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        if (hidingTextInput(object()))
            return maskedSpan(offset, boundary, -1, startOffset, endOffset);
        return QAccessibleQuickItem::textBeforeOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        if (hidingTextInput(object()))
            return maskedSpan(offset, boundary, 1, startOffset, endOffset);
        return QAccessibleQuickItem::textAfterOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        if (hidingTextInput(object()))
            return maskedSpan(offset, boundary, 0, startOffset, endOffset);
        return QAccessibleQuickItem::textAtOffset(offset, boundary, startOffset, endOffset);
    }
    int characterCount() const override
    {
        if (hidingTextInput(object()))
            return int(text(QAccessible::Value).size());
        return QAccessibleQuickItem::characterCount();
    }

private:
    bool isButtonRow() const
    {
        // The item may be gone while a reader still holds its node.
        return item() && role() == QAccessible::ListItem && item()->inherits("QQuickAbstractButton");
    }

    // The span `step` spans away (-1 before, 0 at, 1 after) from `offset`
    // (-1: the end) in the mask. Spans are found here rather than by Qt's
    // boundary search, which does not end on some texts of symbols alone,
    // as a mask is.
    QString maskedSpan(int offset, QAccessible::TextBoundaryType boundary, int step, int* startOffset,
                       int* endOffset) const
    {
        const QString mask = text(QAccessible::Value);
        const int length = int(mask.size());
        if (offset == -1)
            offset = length;
        *startOffset = -1;
        *endOffset = -1;
        if (offset < 0 || offset > length)
            return QString();
        if (boundary == QAccessible::CharBoundary) {
            const int at = offset + step;
            if (at < 0 || at >= length)
                return QString();
            *startOffset = at;
            *endOffset = at + 1;
            return mask.mid(at, 1);
        }
        if (step != 0 || length == 0)
            return QString();
        *startOffset = 0;
        *endOffset = length;
        return mask;
    }
};

// Answers for the items Qt Quick's own factory would (asked with the name of
// the class every item shares, so a more particular interface another
// factory gives a control still wins).
QAccessibleInterface* quickItemAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QQuickItem") || !object)
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new MaskingQuickItemAccessible(item);
}

QAccessible::UpdateHandler previousAccessibilityHandler = nullptr;

} // namespace

void AccessibleQuickItems::report(QAccessibleEvent* event)
{
    const auto forward = [](QAccessibleEvent* out) {
        if (previousAccessibilityHandler) {
            previousAccessibilityHandler(out);
            return;
        }
        QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
        if (QPlatformAccessibility* platform = integration ? integration->accessibility() : nullptr)
            platform->notifyAccessibilityUpdate(out);
    };
    const QQuickTextInput* input = hidingTextInput(event->object());
    if (!input) {
        forward(event);
        return;
    }
    QObject* object = event->object();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* change = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent out(object, change->changePosition(), maskedText(*input, change->textInserted().size()));
        forward(&out);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* change = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent out(object, change->changePosition(), maskedText(*input, change->textRemoved().size()));
        forward(&out);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* change = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent out(object, change->changePosition(), maskedText(*input, change->textRemoved().size()),
                                       maskedText(*input, change->textInserted().size()));
        forward(&out);
        return;
    }
    default:
        forward(event);
        return;
    }
}

void AccessibleQuickItems::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(quickItemAccessibleFactory);
    previousAccessibilityHandler = QAccessible::installUpdateHandler(report);
}

} // namespace mervanta
