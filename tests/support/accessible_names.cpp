#include "tests/support/accessible_names.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace mervanta::test {

namespace {

// The roles a user acts on; each needs a name to be told apart.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

QString typeName(const QObject* object)
{
    static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_\\d+$"));
    return QString::fromLatin1(object->metaObject()->className()).remove(generated);
}

// The object and its nearest named ancestors, enough to find it in the QML.
QString describe(const QObject* object)
{
    QStringList parts;
    int named = 0;
    for (const QObject* at = object; at && named < 3; ) {
        const QString name = at->objectName();
        if (at == object || !name.isEmpty()) {
            parts << (name.isEmpty() ? typeName(at) : typeName(at) + QLatin1Char('#') + name);
            if (!name.isEmpty())
                ++named;
        }
        const auto* item = qobject_cast<const QQuickItem*>(at);
        at = item && item->parentItem() ? static_cast<const QObject*>(item->parentItem()) : at->parent();
    }
    return parts.join(QStringLiteral(" in "));
}

// The Accessible attached object of `item`, if its QML sets one.
const QObject* attachedAccessible(const QQuickItem* item)
{
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

bool declaredIgnored(const QQuickItem* item)
{
    const QObject* attached = item ? attachedAccessible(item) : nullptr;
    return attached && attached->property("ignored").toBool();
}

// What a screen reader announces a control by. Qt names a button after its
// text only while a reader is attached (QAccessible::isActive(), which no
// platform of the tests reports), so that naming is done here the same way:
// the explicit Accessible.name, else a button's text. A password field's
// name is always withheld; its description (the hint) is what is heard.
QString spokenName(QAccessibleInterface* node)
{
    const QString name = node->text(QAccessible::Name);
    if (!name.isEmpty())
        return name;
    if (node->state().passwordEdit)
        return node->text(QAccessible::Description);
    const QObject* object = node->object();
    return object && object->inherits("QQuickAbstractButton") ? object->property("text").toString() : name;
}

void walkTree(QAccessibleInterface* node, AccessibleControls& found, int depth)
{
    if (!node || !node->isValid() || depth > 200 || node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    // A page is named by its title when it has one; it is no control.
    const bool page = node->object() && node->object()->inherits("QQuickPage");
    if (isControl(role) && !page) {
        ++found.controls;
        if (spokenName(node).trimmed().isEmpty()) {
            found.unnamed << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role)),
                node->object() ? describe(node->object()) : QStringLiteral("?"));
        }
    }
    for (int i = 0; i < node->childCount(); ++i)
        walkTree(node->child(i), found, depth + 1);
}

// Whether the tap of `item` reaches a control: the item or an ancestor has a
// control's role.
bool belongsToControl(QQuickItem* item)
{
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(at);
        if (node && isControl(node->role()))
            return true;
    }
    return false;
}

void checkTapArea(QQuickItem* item, const QObject* tapArea, AccessibleControls& found)
{
    if (declaredIgnored(item) || declaredIgnored(item->parentItem()))
        return;
    if (!belongsToControl(item))
        found.bareTapAreas << describe(tapArea);
}

void walkItems(QQuickItem* item, AccessibleControls& found)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (item->inherits("QQuickMouseArea")
        && (item->property("acceptedButtons").toInt() & Qt::LeftButton) != 0)
        checkTapArea(item, item, found);
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            checkTapArea(item, child, found);
    }
    for (QQuickItem* child : item->childItems())
        walkItems(child, found);
}

} // namespace

AccessibleControls inspectAccessibleControls(QQuickWindow* window)
{
    AccessibleControls found;
    if (!window)
        return found;
    const bool wasActive = QAccessible::isActive();
    QAccessible::setActive(true);
    walkTree(QAccessible::queryAccessibleInterface(window), found, 0);
    walkItems(window->contentItem(), found);
    QAccessible::setActive(wasActive);
    return found;
}

} // namespace mervanta::test
