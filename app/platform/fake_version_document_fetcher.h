#pragma once

#include "app/platform/version_document_fetcher.h"

#include <QList>
#include <QString>

namespace mervanta {

// Answers every fetch with the response set last (or fails with the set
// text) and records the addresses asked for.
class FakeVersionDocumentFetcher : public VersionDocumentFetcher {
public:
    QCoro::Task<Response> fetch(QUrl address) override;

    void answer(int status, const QByteArray& body) { m_response = {status, body}; m_failure.clear(); }
    void failWith(const QString& reason) { m_failure = reason; }
    const QList<QUrl>& requests() const { return m_requests; }

private:
    Response m_response{200, {}};
    QString m_failure;
    QList<QUrl> m_requests;
};

} // namespace mervanta
