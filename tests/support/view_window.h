#pragma once

#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

namespace mervanta::test {

// One view driven from a QtTest case in a real window: a QML engine with the
// context the views read (and the root view state where the view reaches
// for it), and a window of a given size that is shown when the case says.
// The Quick Test areas get the same context from ViewTestSetup.
class ViewWindow {
public:
    enum class RootView { none, made };

    explicit ViewWindow(QSize size, RootView rootView = RootView::none)
    {
        RuntimeFolder::ensureEnvironment();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_context = new EngineContext(&m_engine, new FakeWindowManager(&m_engine), &m_engine);
        if (rootView == RootView::made) {
            m_context->setAppState(new RootViewState(*m_context, m_context));
        }
        m_window.resize(size);
    }

    QQmlEngine& engine() { return m_engine; }
    EngineContext& context() { return *m_context; }
    QQuickWindow& window() { return m_window; }

    // Makes the QML item at `url` in the window, as wide as the window and
    // `height` high (the window's height when 0); null when it cannot be
    // made, with the component's errors in `error`.
    std::unique_ptr<QQuickItem> place(const QUrl& url, QString* error = nullptr, qreal height = 0)
    {
        QQmlComponent component(&m_engine, url);
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        if (!item) {
            if (error) {
                *error = component.errorString();
            }
            return nullptr;
        }
        item->setParentItem(m_window.contentItem());
        item->setSize(QSizeF(m_window.width(), height > 0 ? height : m_window.height()));
        return item;
    }

private:
    // Destroyed in reverse order: the window before the engine.
    QQmlEngine m_engine;
    EngineContext* m_context = nullptr;
    QQuickWindow m_window;
};

} // namespace mervanta::test
