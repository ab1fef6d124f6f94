/*
 * Checks how input is cut into fields, from a typed line held in a string and from a file read
 * byte by byte. The line scanner returns the text, what ended it and where to go on, so a caller
 * chains calls by passing the position back in. The file scanners keep their place in the byte
 * source instead, and the text and number forms end a field by different rules. Here the source is
 * a string that also fails the test when a byte is put back out of turn, and the end of data
 * arrives as a runtime error.
 */
#include "fields/field_scanner.hpp"

#include <gtest/gtest.h>

#include "support/error_of.hpp"

#include <functional>
#include <string>
#include <vector>

#include "base/runtime_error.hpp"

namespace vornel::fields {

using base::RuntimeError;
using base::TextStorage;
namespace err = base::err;

namespace {

// The bytes of a file, handed out one at a time; only the byte just read can
// be put back.
class StringBytes : public ByteSource {
 public:
  explicit StringBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  std::optional<unsigned char> next_byte() override {
    // Set again on each read, so a read that finds the end also withdraws the right to put back
    // the byte before it.
    can_put_back_ = at_ < bytes_.size();
    if (!can_put_back_) return std::nullopt;
    return static_cast<unsigned char>(bytes_[at_++]);
  }
  void put_back() override {
    if (!can_put_back_) {
      ADD_FAILURE() << "put back without a byte just read";
      return;
    }
    // One read allows one step back; a second put back without a read between them is reported and
    // leaves the position alone.
    can_put_back_ = false;
    --at_;
  }
  std::string rest() const { return bytes_.substr(at_); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  bool can_put_back_ = false;
};

// ---- Keyboard side ----

TEST(LineFields, FirstFieldAndTheByteBehindIt) {
  struct Case {
    std::string line;
    std::string text;
    After after;
    // Where the next scan starts: behind a comma, as in 1,2 which gives 2, but on any other byte
    // itself, so that "abc"x gives 5, the index of the x.
    std::size_t position;
  };
  // Blanks around a bare field are dropped while those inside quotes stay. A missing closing quote
  // lets the field run to the end of the line, and a quote in the middle of a bare field is plain
  // text.
  const Case cases[] = {
      {"  4  ", "4", After::end_of_line, 5},
      {"1,2", "1", After::comma, 2},
      {"\"1,2\"", "1,2", After::end_of_line, 5},
      {"\"abc\"x", "abc", After::other, 5},
      {"\"abc\"  x", "abc", After::other, 7},
      {"\"abc\" \t ,x", "abc", After::comma, 9},
      {"\"abc", "abc", After::end_of_line, 4},
      {"\"  a  \"", "  a  ", After::end_of_line, 7},
      {"  a  ", "a", After::end_of_line, 5},
      {"\"\"", "", After::end_of_line, 2},
      {"", "", After::end_of_line, 0},
      {"   ", "", After::end_of_line, 3},
      {",", "", After::comma, 1},
      {"\t\n a b", "a b", After::end_of_line, 6},
      {"a\t", "a\t", After::end_of_line, 2},  // a tab at the end stays
      {"Ab\"c", "Ab\"c", After::end_of_line, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    const LineField field = text_field_of_line(c.line, 0);
    EXPECT_EQ(field.text, c.text);
    EXPECT_EQ(field.after, c.after);
    EXPECT_EQ(field.position, c.position);
  }
}

TEST(LineFields, FieldsFollowOneAnother) {
  const std::string line = "a, \"b,c\" ,  d ";
  const LineField first = text_field_of_line(line, 0);
  // Starts at 2, just behind the first comma. The comma inside the quotes does not end the field,
  // the blank behind the closing quote is skipped, and the third scan starts at 10.
  const LineField second = text_field_of_line(line, first.position);
  const LineField third = text_field_of_line(line, second.position);
  EXPECT_EQ(first.text, "a");
  EXPECT_EQ(first.after, After::comma);
  EXPECT_EQ(second.text, "b,c");
  EXPECT_EQ(second.after, After::comma);
  EXPECT_EQ(third.text, "d");
  EXPECT_EQ(third.after, After::end_of_line);
}

// ---- File side ----

using testing::error_of;

TEST(FileFields, OneFieldForTextAndNumberTargets) {
  struct Case {
    std::string bytes;
    std::string text;
    std::string rest_after_text;
    float number;
    std::string rest_after_number;
  };
  // A text field runs on to a comma or line end, while a number field also stops at a blank and
  // consumes it: 8 nodes gives 8 and leaves the word nodes to be read next. Text that is no number
  // gives 0, and 12abc gives 12.
  const Case cases[] = {
      {"C:\\BBS\\\r\nX", "C:\\BBS\\", "X", 0, "X"},
      {"  The Sysop  \r\nX", "The Sysop", "X", 0, "Sysop  \r\nX"},
      {"8\r\nX", "8", "X", 8, "X"},
      {"8 nodes\r\nX", "8 nodes", "X", 8, "nodes\r\nX"},
      {"Smith, John\r\nX", "Smith", " John\r\nX", 0, " John\r\nX"},
      {"\"Smith, John\"\r\nX", "Smith, John", "X", 0, " John\"\r\nX"},
      {"\t8\r\nX", "8", "X", 8, "X"},
      {"\r\nX", "", "X", 0, "X"},
      {"12abc\r\nX", "12abc", "X", 12, "X"},
      {"a\t\r\nX", "a\t", "X", 0, "X"},
  };
  TextStorage storage;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    StringBytes for_text(c.bytes);
    EXPECT_EQ(text_field(for_text, storage), c.text);
    EXPECT_EQ(for_text.rest(), c.rest_after_text);
    // A fresh source, since the text read has already consumed the first one.
    StringBytes for_number(c.bytes);
    EXPECT_EQ(number_field(for_number, storage), c.number);
    EXPECT_EQ(for_number.rest(), c.rest_after_number);
  }
}

// Reads text fields until the data end; the read after the last field must
// raise error 62.
std::vector<std::string> text_fields(const std::string& bytes) {
  TextStorage storage;
  StringBytes source(bytes);
  std::vector<std::string> fields;
  for (;;) {
    try {
      fields.push_back(text_field(source, storage));
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, err::input_past_end);
      return fields;
    }
    // Stops a scanner that never reports the end; no row below expects more than three fields.
    if (fields.size() > 100) {
      ADD_FAILURE() << "no end of data";
      return fields;
    }
  }
}

TEST(FileFields, TextFieldsOfAFile) {
  using Fields = std::vector<std::string>;
  const std::string long_field(600, 'z');
  struct Case {
    std::string bytes;
    Fields fields;
  };
  // A comma followed by a line end yields an empty field, but a comma followed by the end of the
  // data yields none. Rows holding a zero byte pass their length, because a string built from the
  // bare literal would end at that byte.
  const Case cases[] = {
      {"1 2\r\n", {"1 2"}},  // a text field is never cut at a blank
      {",x", {"", "x"}},
      {"a,\r\nb", {"a", "", "b"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,", {"a"}},
      {"a\nb\r", {"ab"}},  // a line feed alone runs the lines together
      {"a\n\n\rb\r\n", {"ab"}},
      {"abc", {"abc"}},
      {std::string("a\0b\r\n", 5), {"ab"}},
      {std::string("\"a\0b\"", 5), {"ab"}},
      {"\"a\r\nb, c\"\r\nd", {"a\r\nb, c", "d"}},
      {"\"abc\"def\r\n", {"abc", "def"}},
      {"\"abc\"  ,def", {"abc", "def"}},
      {"\"x\"  \r\ny", {"x", "y"}},
      {"\"abc", {"abc"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"  \r\n", {""}},
      {"   ", {}},
      {"", {}},
      {long_field, {long_field}},
      {long_field + "\r\n\"" + long_field + "\"", {long_field, long_field}},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that the 600-character rows do not flood a failure message.
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)));
    EXPECT_EQ(text_fields(c.bytes), c.fields);
  }
}

TEST(FileFields, AFieldBeyondTheTextStorageIsOutOfStringSpace) {
  TextStorage storage;
  StringBytes source(std::string(70000, 'a'));
  EXPECT_EQ(error_of([&] { text_field(source, storage); }), err::out_of_string_space);
  // The error leaves the scanner in the middle of a field, so the characters gathered up to then
  // must be released on that path too.
  EXPECT_EQ(storage.in_use(), 0u);  // every charge given back
}

TEST(FileFields, NumberFieldsOfAFile) {
  struct Case {
    std::string bytes;
    std::vector<float> values;
    int error;  // of the read after the last value
  };
  const Case cases[] = {
      {"1 2\r\n", {1, 2}, err::input_past_end},  // a number field is cut at a blank
      {"1,2", {1, 2}, err::input_past_end},
      {"-3.5  x\r\n", {-3.5f, 0}, err::input_past_end},  // x is the next field
      {"\"7\"\r\n", {0}, err::input_past_end},           // a quote is an ordinary byte
      {"   ", {}, err::input_past_end},
      {"1E39\r\n", {}, err::overflow},
      {"8.5%\r\n", {}, err::type_mismatch},
  };
  TextStorage storage;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    StringBytes source(c.bytes);
    std::vector<float> values;
    int error = 0;
    // Allows one read more than the values expected: for 1,2 the third read must raise the error.
    // If it returned a number instead, the loop would stop at three values and both comparisons
    // would fail. A read that throws adds nothing to the list.
    while (error == 0 && values.size() <= c.values.size()) {
      error = error_of([&] { values.push_back(number_field(source, storage)); });
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace vornel::fields
