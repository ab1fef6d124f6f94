// The text that a report gives an error number.

#include <gtest/gtest.h>

#include <string>

#include "support/paging_run.hpp"

namespace vornel::lifetime {

using base::raise_error;

namespace {

using platform::sim::DosCall;
using platform::sim::Fault;

TEST(Reports, ANumberWithoutATextIsAnUnprintableError) {
  struct Case {
    std::uint8_t number;
    const char* text;
  };
  // 76 is the contrast: it has a text of its own, so a report that called every error unprintable
  // would fail here.
  const Case cases[] = {
      {1, "Unprintable error"},   {8, "Unprintable error"},   {77, "Unprintable error"},
      {254, "Unprintable error"}, {255, "Unprintable error"}, {76, "Path not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.number});
    testing::PagingRun run;
    const std::uint8_t number = c.number;
    // The next open raises the number from inside the program's run, and each case gets a fresh
    // PagingRun, so no fault carries over.
    run.faults().fail_next(DosCall::open, Fault::action([number] { raise_error(number); }));
    EXPECT_EQ(run.run(), "\r\n" + testing::report(c.text, "0044"));
  }
}

}  // namespace
}  // namespace vornel::lifetime
