#include "fields/field_scanner.hpp"

#include "base/runtime_error.hpp"
#include "base/text_storage.hpp"
#include "fields/text_number.hpp"

namespace vornel::fields {

using base::join;
using base::raise_error;
using base::Text;
using base::TextStorage;
namespace err = base::err;

namespace {

constexpr unsigned char kBlank = 0x20;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kReturn = 0x0D;
constexpr unsigned char kComma = 0x2C;
constexpr unsigned char kQuote = 0x22;
constexpr std::size_t kPiece = 255;

bool skippable_before_text(unsigned char c) {
  return c == kBlank || c == kTab || c == kLineFeed;
}

// The text of a text field in a run of characters: leading blanks, tabs and
// line feeds skipped; a quoted text up to its closing quote (consumed); an
// unquoted one up to the next comma (not consumed), its trailing blanks
// removed. Returns the text and advances `at`.
Text field_text(std::string_view run, std::size_t& at) {
  while (at < run.size() && skippable_before_text(run[at])) ++at;
  if (at < run.size() && run[at] == kQuote) {
    const std::size_t start = ++at;
    const std::size_t close = run.find(static_cast<char>(kQuote), start);
    const std::size_t end = close == std::string_view::npos ? run.size() : close;
    at = close == std::string_view::npos ? run.size() : close + 1;
    return Text(run.substr(start, end - start));
  }
  const std::size_t start = at;
  std::size_t end = run.find(static_cast<char>(kComma), start);
  if (end == std::string_view::npos) end = run.size();
  at = end;
  while (end > start && run[end - 1] == kBlank) --end;
  return Text(run.substr(start, end - start));
}

// Collects the bytes of one file field up to its ender, in pieces of 255
// bytes that are joined, each piece and each joined text charged to the
// text storage while it exists.
class FieldCollector {
 public:
  FieldCollector(ByteSource& bytes, TextStorage& storage, bool number_target)
      : bytes_(bytes),
        storage_(storage),
        number_(number_target),
        piece_charge_(storage.charge(kPiece)) {}

  Text collect() {
    std::optional<unsigned char> b = bytes_.next_byte();
    while (b && *b == kBlank) b = bytes_.next_byte();
    if (!b) raise_error(err::input_past_end);
    if (!number_ && *b == kQuote) {
      collect_quoted();
      after_quote_or_blank();
    } else {
      collect_unquoted(*b);
    }
    flush_piece();
    return std::move(field_);
  }

 private:
  void keep(unsigned char c) {
    piece_ += static_cast<char>(c);
    if (piece_.size() == kPiece) flush_piece();
  }

  void flush_piece() {
    Text joined = join(field_, piece_);
    TextStorage::Charge charge = storage_.charge(joined.size());
    field_ = std::move(joined);
    field_charge_ = std::move(charge);
    piece_.clear();
  }

  void collect_quoted() {
    keep(kQuote);
    for (auto b = bytes_.next_byte(); b && *b != kQuote; b = bytes_.next_byte()) {
      if (*b != 0) keep(*b);
    }
  }

  void collect_unquoted(unsigned char first) {
    std::optional<unsigned char> b = first;
    while (b) {
      switch (*b) {
        case kReturn:
          after_return();
          return;
        case kLineFeed:
          b = line_feeds();
          continue;
        case 0:
          break;
        case kComma:
          return;
        case kBlank:
          if (number_) {
            after_quote_or_blank();
            return;
          }
          keep(*b);
          break;
        default:
          keep(*b);
      }
      b = bytes_.next_byte();
    }
  }

  // A line feed that does not follow a carriage return continues the field
  // on the next line; so do further line feeds, and a carriage return right
  // behind them is dropped. Returns the byte after them.
  std::optional<unsigned char> line_feeds() {
    std::optional<unsigned char> b = kLineFeed;
    while (b && *b == kLineFeed) {
      if (number_) keep(kLineFeed);
      b = bytes_.next_byte();
    }
    if (b && *b == kReturn) b = bytes_.next_byte();
    return b;
  }

  void after_quote_or_blank() {
    std::optional<unsigned char> b = bytes_.next_byte();
    while (b && *b == kBlank) b = bytes_.next_byte();
    if (!b || *b == kComma) return;
    if (*b == kReturn) {
      after_return();
      return;
    }
    bytes_.put_back();
  }

  void after_return() {
    const std::optional<unsigned char> b = bytes_.next_byte();
    if (b && *b != kLineFeed) bytes_.put_back();
  }

  ByteSource& bytes_;
  TextStorage& storage_;
  bool number_;
  TextStorage::Charge piece_charge_;
  TextStorage::Charge field_charge_;
  Text field_;
  Text piece_;
};

}  // namespace

LineField text_field_of_line(std::string_view line, std::size_t position) {
  LineField field;
  std::size_t at = position;
  field.text = field_text(line, at);
  while (at < line.size() && skippable_before_text(line[at])) ++at;
  if (at == line.size()) {
    field.after = After::end_of_line;
  } else if (line[at] == kComma) {
    field.after = After::comma;
    ++at;
  } else {
    field.after = After::other;
  }
  field.position = at;
  return field;
}

Text text_field(ByteSource& bytes, TextStorage& storage) {
  const Text run = FieldCollector(bytes, storage, false).collect();
  std::size_t at = 0;
  return field_text(run, at);
}

float number_field(ByteSource& bytes, TextStorage& storage) {
  const Text run = FieldCollector(bytes, storage, true).collect();
  return static_cast<float>(read_number(run, Target::single_precision).value);
}

}  // namespace vornel::fields
