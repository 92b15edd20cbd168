#pragma once

#include "api/codec/union_codec.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>
#include <variant>

namespace mervanta {

// How a call's media is protected.
struct CallSecureState {
    // End to end with the peer's certificate; Tag 1 when the core library
    // marks that certificate as new.
    template <int Tag>
    struct Certified {
        QString certificate;
        // Shown beside a check mark and the secure-call label.
        QString fingerprint;
        static constexpr std::array fieldNames = {"certificate", "fingerprint"};
        auto fields() { return std::tie(certificate, fingerprint); }
        auto fields() const { return std::tie(certificate, fingerprint); }
        friend bool operator==(const Certified&, const Certified&) = default;
    };
    using Suiteb = Certified<0>;
    using SuitebNewCertificate = Certified<1>;
    // No certificate: no secure-call row is shown.
    using Srtp = FieldlessVariant<2>;

    using Variants = std::variant<Suiteb, SuitebNewCertificate, Srtp>;
    Variants value;

    // The fingerprint, absent for srtp.
    std::optional<QString> fingerprint() const;
    // The call log's form: "[fp] ", "NEW [fp] " or "SRTP".
    QString logText() const;

    static constexpr const char* typeName = "CallSecureState";
    static constexpr std::array variantNames = {"suiteb", "suitebNewCertificate", "srtp"};
    friend bool operator==(const CallSecureState&, const CallSecureState&) = default;
};

} // namespace mervanta
