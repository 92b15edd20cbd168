/*
 * Decodes the configuration record field by field from the reader. Every read moves the reader on,
 * so the order of the statements is the wire format, and a changed order would misread all that
 * follows.
 */
#include "app_configuration.h"

#include "byte_reader.h"
#include "core_log.h"
#include "decode_error.h"

namespace localcore {

namespace {

void readAbsentOption(ByteReader& reader, const char* field)
{
    // A value that is present cannot be skipped without knowing its layout, so decoding stops here
    // instead of reading the later fields from the wrong position.
    if (reader.readOptionPresent())
        throw DecodeError(std::string("AppConfiguration.") + field + " must be absent");
}

} // namespace

AppConfiguration AppConfiguration::decode(ByteReader& reader)
{
    AppConfiguration cfg;
    cfg.applicationId = reader.readText();
    readAbsentOption(reader, "firstOptional");
    cfg.version = reader.readText();
    cfg.logFilter = reader.readEnum(CoreLog::kLevelCount);
    readAbsentOption(reader, "secondOptional");
    cfg.firstFlag = reader.readBool();
    cfg.options = reader.readText();
    // Each pair takes at least 8 bytes: two counts.
    const size_t pairs = reader.readListCount(8);
    cfg.pinnedCertificates.reserve(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        std::string host = reader.readText();
        // A certificate takes at least 4 bytes, the count of its text, even when the text is
        // empty.
        const size_t count = reader.readListCount(4);
        std::vector<std::string> certificates;
        certificates.reserve(count);
        for (size_t k = 0; k < count; ++k)
            certificates.push_back(reader.readText());
        cfg.pinnedCertificates.emplace_back(std::move(host), std::move(certificates));
    }
    cfg.secondFlag = reader.readBool();
    return cfg;
}

} // namespace localcore
