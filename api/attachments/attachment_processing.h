#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// One attachment that a worker is transferring.
struct AttachmentProcessing {
    int64_t transferred = 0;
    int64_t total = 0;
    // When the transfer is expected to be complete (UTC).
    QDateTime eta;
    QUuid id;
    QString fileName;

    static constexpr const char* typeName = "AttachmentProcessing";
    static constexpr std::array fieldNames = {"transferred", "total", "eta", "id", "fileName"};
    auto fields() { return std::tie(transferred, total, eta, id, fileName); }
    auto fields() const { return std::tie(transferred, total, eta, id, fileName); }
    friend bool operator==(const AttachmentProcessing&, const AttachmentProcessing&) = default;
};

} // namespace mervanta
