#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace localcore {

class ByteReader;

// The application's configuration, as it hands it over at start-up.
struct AppConfiguration {
    std::string applicationId;
    std::string version;
    int32_t logFilter = 0;
    bool firstFlag = false;
    std::string options;
    std::vector<std::pair<std::string, std::vector<std::string>>> pinnedCertificates;
    bool secondFlag = false;

    // Reads the record in wire order; throws DecodeError. The two optional
    // fields carry no value the core knows how to read: they must be absent.
    static AppConfiguration decode(ByteReader& reader);
};

} // namespace localcore
