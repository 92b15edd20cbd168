/*
 * Turns location texts into pages and places them on the root navigator or on one of the branch
 * navigators. A location is normalised, matched against the route table and built into a
 * RoutePage; branch pages are seen through a single shell page on the root stack. go() rebuilds
 * the stacks from the route's chain of parents, push() adds on top, and replace() exchanges the
 * top root page. The methods that change pages end in afterChange(), directly or through another
 * method, which works out the signals by comparing the state before and after. The lock page
 * leaves by unlock(), and pop() and maybePop() refuse to take it off.
 */
#include "app/routing/app_router.h"

#include "app/core/core_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_route_observer.h"
#include "app/routing/modal_route_observer.h"
#include "app/routing/route_page.h"

#include <QJSValue>
#include <QKeySequence>
#include <QRegularExpression>
#include <QUuid>

namespace mervanta {

namespace {

constexpr const char* kLockPath = "/pin-lock";
constexpr const char* kCallPath = "/call";

// Accepts null, so callers can pass topPage() of an empty navigator directly.
bool isCallPage(const RoutePage* page)
{
    return page && page->location() == QLatin1String(kCallPath);
}

// Empty parts are dropped: "/a//b/" gives [a, b], and "/" gives an empty list.
QStringList segmentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Text of the type an extra holds, for comparing with the type a route needs.
QString typeNameOf(const QVariant& value)
{
    // For objects the class of the actual object is used, not the pointer type stored in the
    // variant. An invalid variant ends up as an empty text below.
    if (QObject* object = value.value<QObject*>())
        return QString::fromLatin1(object->metaObject()->className());
    return QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "");
}

} // namespace

// The default identifier check accepts what QUuid can parse; the null UUID is refused, because
// QUuid uses it to report a failed parse as well.
AppRouter::AppRouter(QObject* parent)
    : QObject(parent)
    , m_rootObserver(new AppRouteObserver(this))
    , m_root(new AppNavigator(m_rootObserver, this))
    , m_permissionsObserver(new ModalRouteObserver(this))
    , m_uidCheck([](const QString& text) { return !QUuid::fromString(text).isNull(); })
{
    m_permissionsObserver->watch(m_root);
    // Each branch has a navigator and an observer of its own, so its stack and current page name
    // last while another branch is shown.
    for (int b = 0; b < AppRoutes::branchCount; ++b)
        m_branches[b] = new AppNavigator(new AppRouteObserver(this), this);
}

AppNavigator* AppRouter::branchNavigator(int branch) const
{
    return branch >= 0 && branch < AppRoutes::branchCount ? m_branches[branch] : nullptr;
}

// The query or fragment is cut before the slashes, so that "/a/?x=1" first becomes "/a/" and then
// "/a". What is left empty or as "/" becomes the initial location.
QString AppRouter::normalised(const QString& location)
{
    QString path = location;
    const qsizetype query = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        path.truncate(query);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path == QLatin1String("/"))
        return QString::fromLatin1(initialLocation);
    return path;
}

// The first row that fits wins, so a row with fixed text must stand before a row of the same
// length with a parameter in that place. Pattern "/a/:id" with path "/a/7" gives the parameter id
// = "7"; the fixed parts must be equal, including case.
std::optional<AppRouter::Match> AppRouter::match(const QString& path) const
{
    const QStringList wanted = segmentsOf(path);
    const auto& table = AppRoutes::table();
    for (int i = 0; i < table.size(); ++i) {
        const QStringList pattern = segmentsOf(table[i].pattern);
        if (pattern.size() != wanted.size())
            continue;
        // Made anew for each row, so parameters collected from a row that fails later do not leak
        // into the next.
        Match m{i, {}};
        bool ok = true;
        for (qsizetype s = 0; s < pattern.size() && ok; ++s) {
            if (pattern[s].startsWith(QLatin1Char(':')))
                m.parameters.insert(pattern[s].mid(1), wanted[s]);
            else
                ok = pattern[s] == wanted[s];
        }
        if (ok)
            return m;
    }
    return std::nullopt;
}

// Follows the parent indexes until a negative one and returns the outermost route first, with
// `definition` itself last.
QList<int> AppRouter::chainOf(int definition) const
{
    QList<int> chain;
    for (int d = definition; d >= 0; d = AppRoutes::table()[d].parent)
        chain.prepend(d);
    return chain;
}

// The reverse of match(): "/a/:id" with id = "7" gives "/a/7". goTo() relies on this to recognise
// a page that already shows the wanted location.
QString AppRouter::locationFor(int definition, const QVariantMap& parameters)
{
    QStringList location;
    for (const QString& segment : segmentsOf(AppRoutes::table()[definition].pattern))
        location << (segment.startsWith(QLatin1Char(':')) ? parameters.value(segment.mid(1)).toString() : segment);
    return QLatin1Char('/') + location.join(QLatin1Char('/'));
}

// Always returns a page, even for bad input: the first problem found is stored in the page and
// reported. The page has no parent yet; the navigator that takes it in becomes its owner. `leaf`
// marks the page the location names, as opposed to a parent built beneath it.
RoutePage* AppRouter::build(int definition, const QVariantMap& parameters, const QVariant& extra, bool leaf)
{
    const RouteDefinition& def = AppRoutes::table()[definition];
    auto* page = new RoutePage(RoutePage::Kind::route);
    page->m_router = this;
    page->m_definition = definition;
    page->m_lockPage = def.pattern == QLatin1String(kLockPath);
    page->m_name = page->m_lockPage ? QStringLiteral("pin_lock") : def.name;
    page->m_page = QUrl(QStringLiteral("qrc:/Mervanta/") + def.page);

    QString error;
    for (const QString& segment : segmentsOf(def.pattern)) {
        if (!segment.startsWith(QLatin1Char(':')))
            continue;
        const QString value = parameters.value(segment.mid(1)).toString();
        page->m_parameters.insert(segment.mid(1), value);
        // Each route checks the parameters of its own path only; its
        // parents checked theirs.
        if (error.isEmpty() && def.name.contains(segment) && !m_uidCheck(value))
            error = QStringLiteral("Invalid identifier \"%1\" for %2").arg(value, segment);
    }
    page->m_location = locationFor(definition, parameters);

    // Parents built beneath the wanted page get no extra and are not tested for a screen or for
    // one, since the extra is meant for the leaf.
    if (leaf) {
        page->m_extra = extra;
        if (error.isEmpty() && !def.hasScreen)
            error = QStringLiteral("No screen for %1").arg(def.pattern);
        if (error.isEmpty()) {
            switch (def.extra) {
            case RouteDefinition::Extra::none:
                page->m_extra.clear();
                break;
            case RouteDefinition::Extra::optional:
                break;
            case RouteDefinition::Extra::operation:
                // Leaving the operation out is fine; a value that is given has to be callable.
                if (extra.isValid() && !extra.value<QJSValue>().isCallable())
                    error = QStringLiteral("The extra of %1 is not an operation").arg(def.pattern);
                break;
            case RouteDefinition::Extra::requiredMap: {
                // The type must be exactly QVariantMap; a value that could merely be converted to
                // one is refused.
                if (extra.metaType() != QMetaType::fromType<QVariantMap>()) {
                    error = QStringLiteral("%1 needs a map of texts as its extra").arg(def.pattern);
                    break;
                }
                const QVariantMap map = extra.toMap();
                for (const QString& key : def.requiredKeys) {
                    if (!map.contains(key) || map.value(key).metaType() != QMetaType::fromType<QString>()) {
                        error = QStringLiteral("%1 needs the text \"%2\" in its extra").arg(def.pattern, key);
                        // Leaves only the loop over the keys, so the first missing or non-text key
                        // is the one reported.
                        break;
                    }
                }
                break;
            }
            case RouteDefinition::Extra::requiredValue:
                // Compares the end of the name, so that a type with a namespace in front, such as
                // "mervanta::Thing", satisfies "Thing".
                if (!extra.isValid() || !typeNameOf(extra).endsWith(def.extraType))
                    error = QStringLiteral("%1 needs a %2 as its extra").arg(def.pattern, def.extraType);
                break;
            }
        }
    }
    if (!error.isEmpty())
        page->m_error = error;
    if (!error.isEmpty() && m_reportError)
        m_reportError(error);
    return page;
}

// Stands in for a location without a route. The page keeps the requested path, so location() still
// reports what was asked for.
RoutePage* AppRouter::buildFailure(const QString& location, const QString& error)
{
    auto* page = new RoutePage(RoutePage::Kind::route);
    page->m_router = this;
    page->m_location = location;
    page->m_error = error;
    page->m_page = QUrl(QStringLiteral("qrc:/Mervanta/") + AppRoutes::placeholderPage());
    if (m_reportError)
        m_reportError(error);
    return page;
}

RoutePage* AppRouter::shellPage()
{
    // One shell page is reused for as long as it is on the root stack. Once it has left it may be
    // about to be deleted, so a new one is made; the branch stacks live in m_branches and are not
    // affected.
    if (!m_shell || !m_root->pages().contains(m_shell)) {
        m_shell = new RoutePage(RoutePage::Kind::shell);
        m_shell->m_router = this;
        m_shell->m_page = QUrl(QStringLiteral("qrc:/Mervanta/Shell/qml/ResponsiveShellPage.qml"));
    }
    return m_shell;
}

bool AppRouter::closesInstead(const Match& m) const
{
    const RouteDefinition& def = AppRoutes::table()[m.definition];
    if (!def.closeOnInvalidIdentifier)
        return false;
    // Looks at the route's own part of the path, not at the parameters of its parents.
    for (const QString& segment : segmentsOf(def.name)) {
        if (segment.startsWith(QLatin1Char(':')) && !m_uidCheck(m.parameters.value(segment.mid(1)).toString()))
            return true;
    }
    return false;
}

void AppRouter::go(const QString& location)
{
    goTo(location, {});
}

// Exchanges the top root page. With an empty stack, a lock page or the shell on top there is
// nothing that may be exchanged, so the location is pushed instead.
void AppRouter::replace(const QString& location, const QVariant& extra)
{
    const bool hadLock = hasLockPage();
    const QString path = normalised(location);
    const std::optional<Match> m = match(path);
    QList<RoutePage*> pages = m_root->pages();
    if (pages.isEmpty() || pages.last()->isLockPage() || pages.last() == m_shell) {
        push(location, extra);
        return;
    }
    pages.removeLast();
    // Only the old top page goes and nothing takes its place; if that would leave the stack empty,
    // the conversations are opened.
    if (m && closesInstead(*m)) {
        if (pages.isEmpty()) {
            go(QStringLiteral("/conversations"));
            return;
        }
    } else if (!m) {
        pages.append(buildFailure(path, QStringLiteral("No route for %1").arg(path)));
    } else {
        const RouteDefinition& def = AppRoutes::table()[m->definition];
        // A branch screen cannot lie on the root stack, so the old top page is taken off first and
        // push() then finds the right branch.
        if (def.branch >= 0 && !def.onRootNavigator) {
            m_root->setPages(pages);
            push(location, extra);
            return;
        }
        pages.append(build(m->definition, m->parameters, extra, true));
    }
    m_root->setPages(pages);
    afterChange(hadLock);
}

// Collects lock and call pages from index 1 on, because the page at 0 is the base being exchanged.
// From [shell, X, call, lock] the new stack is the new base pages followed by [call, lock].
void AppRouter::goKeepingOverlays(const QString& location)
{
    QList<RoutePage*> overlays;
    const QList<RoutePage*> pages = m_root->pages();
    for (qsizetype i = 1; i < pages.size(); ++i) {
        if (pages[i]->isLockPage() || isCallPage(pages[i]))
            overlays.append(pages[i]);
    }
    goTo(location, overlays);
}

void AppRouter::goTo(const QString& location, const QList<RoutePage*>& overlays)
{
    const bool hadLock = hasLockPage();
    const QString path = normalised(location);
    const std::optional<Match> m = match(path);
    // The test of the path stops the call below from repeating itself endlessly.
    if (m && closesInstead(*m) && path != QLatin1String("/conversations")) {
        goTo(QStringLiteral("/conversations"), overlays);
        return;
    }
    if (!m) {
        m_root->setPages(QList<RoutePage*>{buildFailure(path, QStringLiteral("No route for %1").arg(path))} + overlays);
    } else if (AppRoutes::table()[m->definition].branch < 0) {
        m_root->setPages(QList<RoutePage*>{build(m->definition, m->parameters, {}, true)} + overlays);
    } else {
        const int branch = AppRoutes::table()[m->definition].branch;
        const QList<int> chain = chainOf(m->definition);
        const QList<RoutePage*> kept = m_branches[branch]->pages();
        QList<RoutePage*> branchPages;
        QList<RoutePage*> rootPages{shellPage()};
        // Pages of the branch are kept as long as they agree with the chain from the bottom up.
        // With [A, B] kept and [A, C] wanted, A stays the same object and C is built. After the
        // first difference all further branch pages are built anew, and a page with an error is
        // not kept.
        bool reuse = true;
        for (qsizetype i = 0; i < chain.size(); ++i) {
            const bool leaf = i == chain.size() - 1;
            if (AppRoutes::table()[chain[i]].onRootNavigator) {
                rootPages.append(build(chain[i], m->parameters, {}, leaf));
                continue;
            }
            RoutePage* page = nullptr;
            if (reuse && i < kept.size() && kept[i]->definition() == chain[i] && kept[i]->error().isEmpty()
                && kept[i]->location() == locationFor(chain[i], m->parameters))
                page = kept[i];
            reuse = page != nullptr;
            branchPages.append(page ? page : build(chain[i], m->parameters, {}, leaf));
        }
        // The branch is filled and made current before the shell is put on the root stack, so a
        // new shell finds its content in place.
        m_branches[branch]->setPages(branchPages);
        setCurrentBranch(branch);
        m_root->setPages(rootPages + overlays);
    }
    // The base location follows goTo() alone; pushing and replacing on the root stack leave it as
    // it is.
    m_baseLocation = path;
    emit baseLocationChanged();
    afterChange(hadLock);
}

// Adds a page on top. Root routes go straight onto the root stack. Branch routes go onto their
// branch, which becomes the current one, and the shell is pushed when it is not on the root stack
// yet.
void AppRouter::push(const QString& location, const QVariant& extra)
{
    const bool hadLock = hasLockPage();
    const QString path = normalised(location);
    const std::optional<Match> m = match(path);
    if (m && closesInstead(*m)) {
        // Nothing is opened; the pages stay as they were.
    } else if (!m) {
        m_root->push(buildFailure(path, QStringLiteral("No route for %1").arg(path)));
    } else {
        const RouteDefinition& def = AppRoutes::table()[m->definition];
        if (def.branch < 0 || def.onRootNavigator) {
            m_root->push(build(m->definition, m->parameters, extra, true));
        } else if (!m_root->pages().contains(m_shell.data())) {
            // Without a shell the branch gets the whole chain of parents, so that going back from
            // the new page leads to its parent. This replaces whatever the branch held before.
            QList<RoutePage*> chainPages;
            const QList<int> chain = chainOf(m->definition);
            for (qsizetype i = 0; i < chain.size(); ++i)
                chainPages.append(build(chain[i], m->parameters, extra, i == chain.size() - 1));
            m_branches[def.branch]->setPages(chainPages);
            setCurrentBranch(def.branch);
            m_root->push(shellPage());
        } else {
            setCurrentBranch(def.branch);
            AppNavigator* navigator = m_branches[def.branch];
            // A branch not used so far needs its parents too; one that has pages gets just the new
            // page on top of them.
            if (navigator->isEmpty()) {
                QList<RoutePage*> chainPages;
                const QList<int> chain = chainOf(m->definition);
                for (qsizetype i = 0; i < chain.size(); ++i)
                    chainPages.append(build(chain[i], m->parameters, extra, i == chain.size() - 1));
                navigator->setPages(chainPages);
            } else {
                navigator->push(build(m->definition, m->parameters, extra, true));
            }
        }
    }
    afterChange(hadLock);
}

void AppRouter::push(const QString& location, std::function<void()> afterUnlock)
{
    // The explicit QVariant() selects the overload that takes an extra, not this one.
    push(location, QVariant());
    // The callback is kept only when a lock page is on top afterwards; for other pages it is not
    // stored.
    if (RoutePage* top = m_root->topPage(); top && top->isLockPage())
        top->m_afterUnlock = std::move(afterUnlock);
}

// Locks without covering a running call: the lock page goes directly below the call page and comes
// into view when the call page leaves. Without a call on top this is an ordinary push.
void AppRouter::pushLockBelowCall(std::function<void()> afterUnlock)
{
    RoutePage* top = m_root->topPage();
    if (!isCallPage(top)) {
        push(QString::fromLatin1(kLockPath), std::move(afterUnlock));
        return;
    }
    const bool hadLock = hasLockPage();
    // The match is used without a test, so the route table must contain the lock path.
    const std::optional<Match> m = match(QString::fromLatin1(kLockPath));
    RoutePage* lock = build(m->definition, {}, {}, true);
    lock->m_afterUnlock = std::move(afterUnlock);
    m_root->insertBelow(lock, top);
    afterChange(hadLock);
}

void AppRouter::pop()
{
    RoutePage* top = m_root->topPage();
    if (!top || top->isLockPage())
        return;
    // With the shell on top the step belongs to the current branch, whose navigator keeps its last
    // page.
    if (top == m_shell)
        m_branches[m_currentBranch]->pop();
    else
        m_root->pop();
    // The lock page cannot go this way, so the present state serves as the earlier one and no lock
    // signal results.
    afterChange(hasLockPage());
}

bool AppRouter::maybePop()
{
    RoutePage* top = m_root->topPage();
    const bool popped = top == m_shell ? m_branches[m_currentBranch]->maybePop() : m_root->maybePop();
    afterChange(hasLockPage());
    return popped;
}

// Switches branches without disturbing their stacks: a branch with pages comes back as it was
// left, and an empty one first gets its root page. Without a shell on the root stack the switch
// becomes a full go().
void AppRouter::goBranch(int branch)
{
    if (branch < 0 || branch >= AppRoutes::branchCount)
        return;
    if (!m_root->pages().contains(m_shell.data())) {
        go(AppRoutes::branchRoot(branch));
        return;
    }
    if (m_branches[branch]->isEmpty()) {
        const std::optional<Match> m = match(AppRoutes::branchRoot(branch));
        m_branches[branch]->setPages({build(m->definition, {}, {}, true)});
    }
    setCurrentBranch(branch);
    afterChange(hasLockPage());
}

void AppRouter::unlock(RoutePage* lockPage)
{
    // Makes a second call for the same page harmless, as the page is off the stack by then.
    if (!m_root->pages().contains(lockPage))
        return;
    CoreService::instance().setLocked(false);
    // The callbacks are taken out before remove(), because the page may be scheduled for deletion
    // there.
    std::function<void()> after = std::move(lockPage->m_afterUnlock);
    const QJSValue script = lockPage->m_extra.value<QJSValue>();
    m_root->remove(lockPage);
    // A lock page was present a moment ago, so true is passed; lockPageChanged follows if no other
    // lock page remains.
    afterChange(true);
    // Runs last, so that the callback can navigate on a stack that no longer holds this lock page.
    // The C++ callback takes precedence over the script one from the page's extra.
    if (after)
        after();
    else if (script.isCallable())
        QJSValue(script).call();
}

QString AppRouter::location() const
{
    RoutePage* top = m_root->topPage();
    if (!top)
        return {};
    // The shell has no location worth reporting, so the top page of the current branch answers for
    // it.
    if (top == m_shell) {
        RoutePage* branchTop = m_branches[m_currentBranch]->topPage();
        return branchTop ? branchTop->location() : QString();
    }
    return top->location();
}

bool AppRouter::isOnCallRoute() const
{
    return location() == QLatin1String(kCallPath);
}

bool AppRouter::isOnOnboardingRoute() const
{
    static const QStringList onboarding{
        "/sign-in", "/sign-up-name", "/sign-up-email", "/sign-up-email-username", "/sign-up-choose-username",
        "/sign-up-anon-username", "/sign-up-password", "/sign-up-choice", "/licensing",
        "/permission-requests-sign-in", "/permission-requests-sign-up"};
    return onboarding.contains(location());
}

// Searches the whole root stack, since a lock page can also lie below a call page.
bool AppRouter::hasLockPage() const
{
    const QList<RoutePage*> pages = m_root->pages();
    return std::any_of(pages.begin(), pages.end(), [](RoutePage* page) { return page->isLockPage(); });
}

bool AppRouter::hasCallPage() const
{
    const QList<RoutePage*> pages = m_root->pages();
    return std::any_of(pages.begin(), pages.end(), [](RoutePage* page) { return isCallPage(page); });
}

void AppRouter::setCurrentBranch(int branch)
{
    if (branch == m_currentBranch)
        return;
    m_currentBranch = branch;
    emit currentBranchChanged();
}

// `hadLock` has to be read before the stacks are changed. With false passed and a lock page pushed
// since, lockPageChanged is emitted; if neither the location nor the lock state differs, nothing
// is, so calling this without a change does no harm.
void AppRouter::afterChange(bool hadLock)
{
    const QString now = location();
    if (now != m_lastLocation) {
        m_lastLocation = now;
        emit locationChanged();
    }
    if (hadLock != hasLockPage())
        emit lockPageChanged();
}

// Portable text is independent of the user's language, so QML can turn it back into shortcuts.
// Escape is added to the platform's own bindings for going back.
QVariantList AppRouter::backShortcuts()
{
    QVariantList keys;
    for (const QKeySequence& sequence : QKeySequence::keyBindings(QKeySequence::Back))
        keys.append(sequence.toString(QKeySequence::PortableText));
    keys.append(QStringLiteral("Escape"));
    return keys;
}

} // namespace mervanta

#include "moc_app_router.cpp"
