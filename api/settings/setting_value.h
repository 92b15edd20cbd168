/*
 * Defines the tagged value that settings reads return and settings writes start from. A value is
 * built through one of the static factories, which wrap the payload in the matching case of the
 * variant. Generic code reaches the payload through fields(), while equality compares the case
 * first and then its content, so integer 1 and boolean true are different values.
 */
#pragma once

#include "api/codec/union_codec.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <tuple>
#include <variant>

namespace mervanta {

// A value of the settings store. `reset` is used in writes only: it brings
// the key back to the store's default.
struct SettingValue {
    // An empty text is still a String and does not compare equal to Null.
    struct String {
        QString value;
        static constexpr std::array fieldNames = {"value"};
        auto fields() { return std::tie(value); }
        auto fields() const { return std::tie(value); }
        friend bool operator==(const String&, const String&) = default;
    };
    struct StringList {
        // Compared element by element, in order.
        QList<QString> value;
        static constexpr std::array fieldNames = {"value"};
        auto fields() { return std::tie(value); }
        auto fields() const { return std::tie(value); }
        friend bool operator==(const StringList&, const StringList&) = default;
    };
    struct Integer {
        int64_t value = 0;
        static constexpr std::array fieldNames = {"value"};
        auto fields() { return std::tie(value); }
        auto fields() const { return std::tie(value); }
        friend bool operator==(const Integer&, const Integer&) = default;
    };
    struct Boolean {
        bool value = false;
        static constexpr std::array fieldNames = {"value"};
        auto fields() { return std::tie(value); }
        auto fields() const { return std::tie(value); }
        friend bool operator==(const Boolean&, const Boolean&) = default;
    };
    // Null is a value in its own right, whereas Reset asks for the default; the two have no
    // payload and differ only by their place in the variant.
    struct Null {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const Null&, const Null&) = default;
    };
    struct Reset {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const Reset&, const Reset&) = default;
    };

    using Variants = std::variant<String, StringList, Integer, Boolean, Null, Reset>;
    // A default-constructed SettingValue is an empty String, not Null, since String is the first
    // alternative. Use null_() where no value is meant.
    Variants value;

    // Text and lists are taken by value and moved into the case, so a caller that passes a
    // temporary pays for no deep copy.
    static SettingValue string(QString text) { return {String{std::move(text)}}; }
    static SettingValue stringList(QList<QString> texts) { return {StringList{std::move(texts)}}; }
    static SettingValue integer(int64_t number) { return {Integer{number}}; }
    static SettingValue boolean(bool flag) { return {Boolean{flag}}; }
    static SettingValue null_() { return {Null{}}; }
    static SettingValue reset() { return {Reset{}}; }

    static constexpr const char* typeName = "SettingValue";
    // Same order as Variants, so index 2 is Integer and "integer". Inserting a case in the middle
    // shifts the index of those behind it in both lists.
    static constexpr std::array variantNames = {"string", "stringList", "integer", "boolean", "null_", "reset"};
    friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

} // namespace mervanta
