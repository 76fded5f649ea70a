#include "table/records.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "annotate/record.h"
#include "host/database.h"
#include "platform/number_text.h"

namespace zavin::table {

namespace {

void AppendFixed8(std::string& out, double v) { out += platform::FixedText(v, 8); }

// TEXT entities only: group code 0, value "TEXT".
host::SelectFilter TextFilter() {
  static constexpr std::int16_t kCodes[] = {0};
  return host::MakeFilter(kCodes, {platform::Variant(std::string("TEXT"))});
}

// TEXT entities that carry a triangle's record.
host::SelectFilter RecordTextFilter() {
  static constexpr std::int16_t kCodes[] = {0, annotate::kXdataAppCode};
  return host::MakeFilter(kCodes, {platform::Variant(std::string("TEXT")),
                                   platform::Variant(std::string(annotate::kXdataApp))});
}

// Mode 5 takes every entity; its two points are left out.
std::int32_t SelectAll(const host::SelectionSet& set, const host::SelectFilter& filter) {
  platform::Call(set.ref(), "Select",
                 {platform::Variant(host::kSelectAll), platform::Variant(), platform::Variant(),
                  filter.types, filter.data});
  return set.Count();
}

}  // namespace

TriangleRecord MakeTriangleRecord(std::string_view number_text, double a, double b, double c) {
  TriangleRecord r(number_text);
  for (double v : {a, b, c}) {
    r += ',';
    AppendFixed8(r, v);
  }
  return r;
}

int NumberKey(std::string_view record) {
  std::string_view text = record.substr(0, record.find(','));
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return 0;
  }
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

std::optional<RecordList> CollectTriangleRecords(const host::Document& document, bool all,
                                                 std::vector<geometry::TAcadPoint>* where) {
  const host::ScopedTempSelectionSet set(document);
  set->Clear();
  std::int32_t count = 0;
  if (all && document.memory()) {
    // Only the number texts cost calls; texts without a record are counted
    // only when there is none, to tell "no texts" from "no records".
    count = SelectAll(set.get(), RecordTextFilter());
    if (count <= 0) {
      set->Clear();
      return SelectAll(set.get(), TextFilter()) > 0 ? std::optional<RecordList>(RecordList{}) : std::nullopt;
    }
  } else if (all) {
    count = SelectAll(set.get(), TextFilter());
  } else {
    set->SelectOnScreen(TextFilter());
    count = set->Count();
  }
  if (count <= 0) return std::nullopt;
  RecordList records;
  for (std::int32_t i = 0; i < count; ++i) {
    const host::Text text(set->Item(i));
    const std::string number = text.TextString();
    const std::optional<annotate::TriangleSides> sides =
        annotate::ParseTriangleXdata(text.GetXdata(annotate::kXdataApp));
    if (!sides || number.find(',') != std::string::npos) continue;
    records.push_back(MakeTriangleRecord(number, sides->a, sides->b, sides->c));
    if (where) where->push_back(text.InsertionPoint());
  }
  return records;
}

namespace {

// Counts of marked places, with the k-th marked place found by descent.
class PlaceCounts {
 public:
  explicit PlaceCounts(std::size_t n) : tree_(n + 1, 0) {}

  void Mark(std::size_t place) {
    for (std::size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  void Unmark(std::size_t place) {
    for (std::size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
  }
  // Marked places before `place`.
  std::uint32_t Before(std::size_t place) const {
    std::uint32_t sum = 0;
    for (std::size_t i = place; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // The place of the marked place with `rank` marked places before it.
  std::size_t Nth(std::uint32_t rank) const {
    std::size_t at = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2)
      if (at + step < tree_.size() && tree_[at + step] <= rank) {
        at += step;
        rank -= tree_[at];
      }
    return at;
  }

 private:
  std::vector<std::uint32_t> tree_;
};

}  // namespace

void SortTriangleRecords(RecordList& records) {
  // The exchange loop (for i, for j > i: swap when key j < key i) puts the
  // keys in order; only the order of equal keys needs working out. Pass i
  // ends with the smallest remaining key at i, and the only record of key v
  // it moves is the first one, when no smaller key lies before it: that one
  // lands where the first remaining smaller key was. Walking the records of
  // keys <= v from the left, the records of key v therefore form a queue: each
  // joins at the back, and each smaller record sends the front to the back.
  // Once the smaller keys are out, the queue comes out front first.
  const std::size_t n = records.size();
  std::vector<int> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = NumberKey(records[i]);
  std::vector<std::uint32_t> by_key(n);
  for (std::size_t i = 0; i < n; ++i) by_key[i] = static_cast<std::uint32_t>(i);
  std::sort(by_key.begin(), by_key.end(), [&keys](std::uint32_t a, std::uint32_t b) {
    return keys[a] != keys[b] ? keys[a] < keys[b] : a < b;
  });

  PlaceCounts smaller(n);  // places of the keys already passed
  std::uint32_t smaller_total = 0;
  RecordList sorted;
  sorted.reserve(n);
  std::vector<std::uint32_t> insert_at;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && keys[by_key[last]] == keys[by_key[first]]) ++last;
    const std::size_t count = last - first;
    // The queue as a cycle read from `front`: joining at the back is an
    // insertion just before the front; sending the front back moves it on.
    insert_at.assign(count, 0);
    std::uint32_t front = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t place = by_key[first + k];
      insert_at[k] = front;
      const auto size = static_cast<std::uint32_t>(k + 1);
      const std::uint32_t until = k + 1 < count ? smaller.Before(by_key[first + k + 1]) : smaller_total;
      front = static_cast<std::uint32_t>((front + 1 + (until - smaller.Before(place))) % size);
    }
    // Each insertion's final place in the cycle, latest first.
    PlaceCounts free_places(count);
    for (std::size_t k = 0; k < count; ++k) free_places.Mark(k);
    std::vector<std::uint32_t> cycle(count);
    for (std::size_t k = count; k-- > 0;) {
      const std::size_t at = free_places.Nth(insert_at[k]);
      cycle[at] = by_key[first + k];
      free_places.Unmark(at);
    }
    for (std::size_t k = 0; k < count; ++k) sorted.push_back(std::move(records[cycle[(front + k) % count]]));
    for (std::size_t k = first; k < last; ++k) smaller.Mark(by_key[k]);
    smaller_total += static_cast<std::uint32_t>(count);
    first = last;
  }
  records = std::move(sorted);
}

}  // namespace zavin::table
