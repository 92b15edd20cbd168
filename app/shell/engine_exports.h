#pragma once

#include <QObject>

#include <memory>

namespace mervanta {

class AttachmentExporter;
class EngineContext;

// The shell's part of every engine's context: the engine's attachment
// exports, over the open session's attachment list, the user's export
// preferences and the engine's export questions and sheets (made on first
// use). The first window's exports carry out the features' attachment
// flows (the main window's; pop-out windows export nothing). The shell
// adds it to each EngineContext as it is made.
class EngineExports : public QObject {
    Q_OBJECT

public:
    explicit EngineExports(EngineContext& context);
    ~EngineExports() override;

    AttachmentExporter& exporter();

private:
    struct Exports;

    EngineContext& m_context;
    std::unique_ptr<Exports> m_exports;
    // Whether this window carries out the features' attachment flows.
    bool m_ownsAttachmentFlows = false;
};

// The exports of the context's engine; fails with a StateError when the
// context has none (made without the shell).
AttachmentExporter& attachmentExporterOf(EngineContext& context);

} // namespace mervanta
