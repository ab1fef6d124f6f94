#include "dialogue/dialogue.hpp"

#include <array>
#include <optional>

#include "console/entry.hpp"
#include "dialogue/config_file.hpp"
#include "dialogue/page_file.hpp"
#include "dialogue/request_points.hpp"
#include "fields/text_number.hpp"

namespace vornel::dialogue {

using base::Ending;
using base::Text;
using base::TextStorage;
using fields::number_value;
using fields::to_single;

namespace {

constexpr std::string_view kBanner = "Vornel Version 1.1 by Oxbarrow";
constexpr std::string_view kNodePrompt = "Enter node # to page: ";
constexpr std::string_view kNodeRejected = "Node out of range";
constexpr std::string_view kInstruction1 = "Enter your one line message up to 60 characters.";
constexpr std::string_view kInstruction2 = "Enter a blank line to abort.";
constexpr std::string_view kMessagePrompt = "> ";
constexpr std::string_view kSentBefore = "** MESSAGE SENT TO NODE";
constexpr std::string_view kSentAfter = "**";
constexpr std::string_view kNotSent = "** NO MESSAGE SENT **";

constexpr int kLightBlue = 9;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;

// A text value of the dialogue with its charge in the text storage.
struct StoredText {
  Text text;
  TextStorage::Charge charge;
};

// The dialogue's six values, for the whole run.
struct DialogueValues {
  StoredText page_dir;
  StoredText sender_name;
  float max_node = 0;
  // The entry is kept twice: as typed for the page file's name, and as a number for the range test
  // and the report.
  StoredText node_text;
  float node_number = 0;
  StoredText message_text;
};

class Dialogue {
 public:
  explicit Dialogue(const DialogueContext& context) : context_(context) {}

  // True when a message was sent.
  bool run() {
    at(RequestPoint::first_line_end);
    show_line("");
    at(RequestPoint::open_configuration);
    open_configuration(context_.channels);
    read_configuration();

    at(RequestPoint::banner);
    set_colour(kLightCyan);
    show_line(kBanner);
    set_colour(kYellow);
    show_line("");

    take_node();

    at(RequestPoint::instructions);
    set_colour(kLightRed);
    show_line(kInstruction1);
    show_line(kInstruction2);
    set_colour(kLightBlue);
    at(RequestPoint::message_prompt);
    context_.entry.line_entry(kMessagePrompt, values_.message_text.text);
    charge(values_.message_text);

    if (!message_empty()) send();

    at(RequestPoint::close_channels);
    constexpr std::array<int, 2> kBothChannels{kConfigurationChannel, kPageChannel};
    context_.channels.close(kBothChannels);

    at(RequestPoint::report);
    show_line("");
    set_colour(kYellow);
    report();
    return !message_empty();
  }

 private:
  // The order of these reads is the order of the items in the file. Each text is charged before
  // the next read begins.
  void read_configuration() {
    at(RequestPoint::read_page_dir);
    values_.page_dir.text = read_text_item(context_.channels, context_.texts);
    charge(values_.page_dir);
    at(RequestPoint::read_sender_name);
    values_.sender_name.text = read_text_item(context_.channels, context_.texts);
    charge(values_.sender_name);
    at(RequestPoint::read_max_node);
    values_.max_node = read_number_item(context_.channels, context_.texts);
  }

  // Asks for a node number until one is in range: not above the highest
  // node, and not 0.
  void take_node() {
    for (;;) {
      at(RequestPoint::node_prompt);
      Text* const targets[] = {&values_.node_text.text};
      context_.entry.prompted_entry(kNodePrompt, targets);
      charge(values_.node_text);
      at(RequestPoint::node_value);
      values_.node_number = to_single(number_value(values_.node_text.text));
      // With max_node 8, an entry of 8 is taken, while 9 and 0 bring the rejection line and the
      // prompt again.
      if (!(values_.node_number > values_.max_node) && values_.node_number != 0) return;
      at(RequestPoint::node_rejected);
      show_line(kNodeRejected);
    }
  }

  void send() {
    at(RequestPoint::page_file_name);
    // The name is needed only for the open, so it lives here with its own charge and not in
    // values_.
    StoredText name{page_file_name(values_.page_dir.text, values_.node_text.text), {}};
    charge(name);
    at(RequestPoint::open_page_file);
    // The entry goes along beside the name because open_page_file checks it for separators before
    // it opens anything.
    open_page_file(context_.channels, name.text, values_.node_text.text);
    at(RequestPoint::write_page_line);
    write_page_line(context_.channels, values_.sender_name.text, values_.message_text.text);
  }

  void report() {
    if (message_empty()) {
      set_colour(kYellow);
      show_line(kNotSent);
      return;
    }
    context_.screen.show_text(kSentBefore, Ending::none);
    // The texts on both sides hold no blanks next to the number, so any spacing comes from its
    // printed form.
    context_.screen.show_number(values_.node_number, Ending::none);
    context_.screen.show_text(kSentAfter, Ending::line_end);
  }

  // Both send() and the closing report depend on this test, so they agree on whether a page went
  // out. Only length zero counts as empty.
  bool message_empty() const { return values_.message_text.text.empty(); }

  // Charges a value at its current length, giving back its earlier charge.
  void charge(StoredText& value) {
    // The new charge is taken while the earlier one still stands, so for a moment the storage has
    // to bear both; the assignment then gives the earlier one back.
    TextStorage::Charge now = context_.texts.charge(value.text.size());
    value.charge = std::move(now);
  }

  void show_line(std::string_view text) { context_.screen.show_text(text, Ending::line_end); }

  void set_colour(int foreground) {
    // A list of one value changes the foreground alone; background and border stay as they were.
    const std::optional<int> values[] = {foreground};
    context_.screen.set_colour(values);
  }

  // Has to run before the operation it names, or an error would be reported at the previous point.
  // The context is const, but its `request` is a reference and can still be assigned through.
  void at(RequestPoint point) { context_.request = location_of(point); }

  // Held by reference, so the context must outlive the dialogue; run_dialogue ensures this by
  // using the object only within its own call.
  const DialogueContext& context_;
  DialogueValues values_;
};

}  // namespace

bool run_dialogue(const DialogueContext& context) {
  return Dialogue(context).run();
}

}  // namespace vornel::dialogue
