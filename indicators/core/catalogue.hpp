#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "indicators/core/indicator.hpp"
#include "indicators/core/params.hpp"

namespace ostrel {

using Factory = FactoryResult (*)(const Params&);

// What a member demands of a symbol's feeds besides its candles.
enum class FeedNeed : std::uint8_t { None, Reference, Derivs, Books, Trades, TradesAndBooks, Sections };

struct CatalogueEntry {
    std::string_view name;
    std::span<const ParamKind> params;         // the kinds of the leading parameters, in order
    InputKind input;
    FeedNeed feeds;
    std::span<const std::string_view> outputs;  // named outputs, empty for single-output members
    std::string_view family;                    // folder under indicators/
    Factory factory;
};

// A second name for a row; creation and messages use the target.
struct CatalogueAlias {
    std::string_view name;
    std::string_view target;
};

std::string_view input_kind_name(InputKind kind);
std::string_view param_kind_name(ParamKind kind);

// All indicators, sorted by name.
std::span<const CatalogueEntry> catalogue();
std::span<const CatalogueAlias> catalogue_aliases();

// Exact, case-sensitive lookup; aliases are not entries.
const CatalogueEntry* find_entry(std::string_view name);

// The row a name creates: its own, or its alias target's.
const CatalogueEntry* find_creatable(std::string_view name);

}  // namespace ostrel

// Defines the factory of a catalogue row; the expression after the name builds the typed
// indicator from `p` (the converted parameters) and yields std::expected<T, CoreError>.
#define OSTREL_FACTORY(Name, ...)                                                           \
    namespace ostrel::factory {                                                             \
    ::ostrel::FactoryResult create_##Name([[maybe_unused]] const ::ostrel::Params& p) {     \
        return ::ostrel::adapt(__VA_ARGS__);                                                \
    }                                                                                       \
    }
