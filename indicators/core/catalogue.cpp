/*
 * Builds the indicator catalogue at compile time by expanding catalogue.inc four times, each with
 * its own OSTREL_ROW and OSTREL_ALIAS. The expansions declare every factory, parse each row's
 * parameter kinds and output names, fill the entry table and fill the alias table. A static_assert
 * then rejects an unsorted table, too many parameters or a feed that disagrees with the input
 * kind. Lookups go through an index sorted by length and then name, searched by binary search, and
 * find_creatable resolves an alias before that search.
 */
#include "indicators/core/catalogue.hpp"

#include <algorithm>
#include <array>

namespace ostrel {

namespace factory {
// One declaration per row; each definition comes from an OSTREL_FACTORY of the same name.
#define OSTREL_ROW(name, params, input, feeds, outputs, family) FactoryResult create_##name(const Params&);
#define OSTREL_ALIAS(name, target)
#include "indicators/core/catalogue.inc"
#undef OSTREL_ROW
#undef OSTREL_ALIAS
}  // namespace factory

namespace {

// An empty list has no items; otherwise the count is commas plus one, so "count,float" gives 2,
// and "a," also gives 2 with an empty second item.
consteval std::size_t count_items(std::string_view list) {
    return list.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(list.begin(), list.end(), ','));
}

template <std::size_t N>
consteval std::array<std::string_view, N> split(std::string_view list) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t comma = list.find(',');
        out[i] = list.substr(0, comma);
        // After the last comma the rest is emptied, so any item beyond the list comes out as an
        // empty view.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return out;
}

consteval ParamKind kind_of(std::string_view text) {
    if (text == "count") return ParamKind::Count;
    if (text == "float") return ParamKind::Float;
    if (text == "int32") return ParamKind::Int32;
    if (text == "uint32") return ParamKind::UInt32;
    throw "unknown parameter kind in the catalogue";  // a compile error in a consteval context
}

template <std::size_t N>
consteval std::array<ParamKind, N> kinds(std::string_view list) {
    std::array<ParamKind, N> out{};
    const auto texts = split<N>(list);
    for (std::size_t i = 0; i < N; ++i) out[i] = kind_of(texts[i]);
    return out;
}

// Each row's parameter kinds and output names as ready arrays, parsed at compile time.
namespace rows {
// Named constexpr arrays give each entry's spans static storage to point at.
#define OSTREL_ROW(name, params, input, feeds, outputs, family)                  \
    constexpr auto name##_params = kinds<count_items(params)>(params);          \
    constexpr auto name##_outputs = split<count_items(outputs)>(outputs);
#define OSTREL_ALIAS(name, target)
#include "indicators/core/catalogue.inc"
#undef OSTREL_ROW
#undef OSTREL_ALIAS
}  // namespace rows

#define OSTREL_ROW(name, params, input, feeds, outputs, family)                                            \
    CatalogueEntry{#name,          rows::name##_params, InputKind::input, FeedNeed::feeds, rows::name##_outputs, \
                   #family,        &factory::create_##name},
#define OSTREL_ALIAS(name, target)
// Entries keep catalogue.inc's order, which must already be sorted by name.
constexpr CatalogueEntry entries[] = {
#include "indicators/core/catalogue.inc"
};
#undef OSTREL_ROW
#undef OSTREL_ALIAS

#define OSTREL_ROW(name, params, input, feeds, outputs, family)
#define OSTREL_ALIAS(name, target) CatalogueAlias{#name, #target},
constexpr CatalogueAlias aliases[] = {
#include "indicators/core/catalogue.inc"
};
#undef OSTREL_ROW
#undef OSTREL_ALIAS

constexpr std::size_t entry_count = std::size(entries);

// The feeds column follows the input kind; only a pair member may leave its reference optional.
consteval FeedNeed feeds_of(InputKind input) {
    switch (input) {
        case InputKind::Pair: return FeedNeed::Reference;
        case InputKind::Derivatives: return FeedNeed::Derivs;
        case InputKind::OrderBook: return FeedNeed::Books;
        case InputKind::Trades: return FeedNeed::Trades;
        case InputKind::Microstructure: return FeedNeed::TradesAndBooks;
        case InputKind::CrossSection: return FeedNeed::Sections;
        default: return FeedNeed::None;
    }
}

consteval bool catalogue_is_well_formed() {
    for (std::size_t i = 0; i < entry_count; ++i) {
        // A strict less-than also rejects duplicate names.
        if (i > 0 && !(entries[i - 1].name < entries[i].name)) return false;
        if (entries[i].params.size() > MAX_PARAMS) return false;
        const FeedNeed expected = feeds_of(entries[i].input);
        if (entries[i].feeds != expected && !(entries[i].input == InputKind::Pair && entries[i].feeds == FeedNeed::None))
            return false;
    }
    return true;
}
static_assert(catalogue_is_well_formed(), "catalogue rows must be sorted, within MAX_PARAMS and need their input's feed");

// Name lookup dispatches on length first: indices ordered by (length, name).
constexpr auto by_length = [] {
    // Indices are std::uint16_t, so the index can address at most 65536 rows.
    std::array<std::uint16_t, entry_count> idx{};
    for (std::size_t i = 0; i < entry_count; ++i) idx[i] = static_cast<std::uint16_t>(i);
    std::sort(idx.begin(), idx.end(), [](std::uint16_t a, std::uint16_t b) {
        const auto& x = entries[a].name;
        const auto& y = entries[b].name;
        // Shorter names sort first, so "Zz" precedes "Abc"; names of equal length compare as
        // strings.
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return idx;
}();

}  // namespace

std::string_view input_kind_name(InputKind kind) {
    static constexpr std::string_view names[] = {"Close",  "Candle",    "Pair",         "Derivatives",
                                                 "Trades", "OrderBook", "CrossSection", "Microstructure"};
    // Indexing by the enumerator value ties this array's order to InputKind's declaration.
    return names[static_cast<std::size_t>(kind)];
}

std::string_view param_kind_name(ParamKind kind) {
    static constexpr std::string_view names[] = {"count", "float", "int32", "uint32"};
    // The same rule applies here: the order must follow ParamKind's enumerators.
    return names[static_cast<std::size_t>(kind)];
}

std::span<const CatalogueEntry> catalogue() { return entries; }
std::span<const CatalogueAlias> catalogue_aliases() { return aliases; }

const CatalogueEntry* find_entry(std::string_view name) {
    // Uses the same (length, name) order as the by_length sort, which lower_bound requires.
    const auto it = std::lower_bound(by_length.begin(), by_length.end(), name,
                                     [](std::uint16_t i, std::string_view key) {
                                         const auto& n = entries[i].name;
                                         return n.size() != key.size() ? n.size() < key.size() : n < key;
                                     });
    // lower_bound only finds the first index that is not smaller, so an exact comparison decides;
    // a miss yields nullptr.
    if (it == by_length.end() || entries[*it].name != name) return nullptr;
    return &entries[*it];
}

const CatalogueEntry* find_creatable(std::string_view name) {
    // Aliases are scanned linearly and win over an entry of the same name. The target is looked up
    // as an entry only, so an alias whose target is another alias yields nullptr.
    for (const CatalogueAlias& a : aliases)
        if (a.name == name) return find_entry(a.target);
    return find_entry(name);
}

}  // namespace ostrel
