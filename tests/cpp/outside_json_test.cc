// Every reader of JSON from outside the process refuses a text nested too deeply, naming the input and the
// reason, instead of overflowing the stack.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "accounts/http_package_serializer.h"
#include "api/profit_report_parser.h"
#include "api/trading_status_rtn_data_serializer.h"
#include "core/json_parse.h"
#include "pxlib/configuration.h"
#include "pxlib/data_set.h"
#include "standin_kit.h"

namespace {

std::string Nested(size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Far deeper than any stack takes with recursive parsing.
const std::string kDeep = Nested(200000);

TEST(OutsideJson, NestingUpToTheLimitParsesOneLevelMoreIsRefused) {
  rapidjson::Document document;
  EXPECT_EQ(json_serdes::ParseJsonText(document, Nested(json_serdes::kMaxJsonDepth)), "");
  EXPECT_TRUE(document.IsArray());
  const std::string error = json_serdes::ParseJsonText(document, Nested(json_serdes::kMaxJsonDepth + 1));
  EXPECT_EQ(error, "JSON nested deeper than 256 levels at offset 256");
  EXPECT_TRUE(document.IsNull());
  EXPECT_EQ(json_serdes::ParseJsonText(document, "{\"a\": }"),
            "JSON error at offset 6: Invalid value.");
  EXPECT_TRUE(document.IsNull());
}

TEST(OutsideJson, NumbersReadExactlyZeroWithAnExponentIncluded) {
  rapidjson::Document document;
  ASSERT_EQ(json_serdes::ParseJsonText(document, "[0E89, -0e71, 0.1, 4294967296, -2147483649, 1e-400, -Infinity, NaN]"),
            "");
  EXPECT_EQ(document[0].GetDouble(), 0.0);  // RapidJSON's own full-precision reading makes this -8.25e267
  EXPECT_EQ(document[1].GetDouble(), 0.0);
  EXPECT_EQ(document[2].GetDouble(), 0.1);
  EXPECT_TRUE(document[3].IsUint64() && !document[3].IsUint());
  EXPECT_EQ(document[4].GetInt64(), -2147483649);
  EXPECT_EQ(document[5].GetDouble(), 0.0);
  EXPECT_TRUE(std::isinf(document[6].GetDouble()) && document[6].GetDouble() < 0);
  EXPECT_TRUE(std::isnan(document[7].GetDouble()));
  EXPECT_NE(json_serdes::ParseJsonText(document, "[1e400]"), "");
}

TEST(OutsideJson, DateTimesBeyondTheNanosecondRangeAreRefused) {
  EXPECT_EQ(pxlib::standin::ParseChinaDateTime("2262-04-11 00:00:00"), 9223257600000000000);
  for (const char* text : {"9999-12-31 23:59:59", "2262-04-12 08:00:00", "0001-01-01 00:00:00"}) {
    EXPECT_THROW(pxlib::standin::ParseChinaDateTime(text), std::invalid_argument) << text;
  }
}

struct Reader {
  const char* name;
  std::function<std::string(const std::string&)> read;  ///< the refusal text, "" when the text was taken
};

template <typename Exception, typename F>
std::string RefusalOf(F&& read) {
  try {
    read();
  } catch (const Exception& error) {
    return error.what();
  }
  return "";
}

class DeepText : public testing::TestWithParam<Reader> {};

TEST_P(DeepText, IsRefusedWithItsReason) {
  for (const std::string& text : {kDeep, std::string(200000, '['), "{\"a\": " + kDeep + "}"}) {
    const std::string refusal = GetParam().read(text);
    EXPECT_NE(refusal.find("nested deeper than 256 levels"), std::string::npos) << refusal;
  }
}

const Reader kReaders[] = {
    {"configuration",
     [](const std::string& text) {
       const std::string refusal = RefusalOf<pxlib::standin::ConfigurationError>(
           [&] { pxlib::standin::ParseConfiguration(text, "/etc/standin.json"); });
       return refusal.rfind("pxlib 配置无效: /etc/standin.json: ", 0) == 0 ? refusal : "wrong text: " + refusal;
     }},
    {"instruments_file",
     [](const std::string& text) {
       standin_kit::TempDir directory;
       standin_kit::WriteDataSet(directory.path(), text, {});
       const std::string path = (directory.path() / "instruments.json").string();
       const std::string refusal =
           RefusalOf<pxlib::standin::DataSetUnreachable>([&] { pxlib::standin::DataSet::Open(directory.path()); });
       return refusal.rfind(path + ": ", 0) == 0 ? refusal : "wrong text: " + refusal;
     }},
    {"push_line",
     [](const std::string& text) {
       return RefusalOf<std::invalid_argument>([&] { pxlib::standin::ParsePushLine(text, 0); });
     }},
    {"pushed_tick",
     [](const std::string& text) {
       std::string symbol;
       return RefusalOf<std::invalid_argument>([&] { pxlib::standin::ParseTickJson(text, 0, symbol); });
     }},
    {"history_text",
     [](const std::string& text) {
       VxSdk2::ProfitReportParser parser;
       return parser.Parse(text) ? std::string() : parser.parse_error();
     }},
    {"trading_status_push",
     [](const std::string& text) {
       TradingStatusRtnDataSerializer serializer;
       const auto statuses = serializer.ReadStatuses(text);
       return statuses.empty() ? serializer.parse_error() : "statuses read";
     }},
    {"broker_entry",
     [](const std::string& text) {
       HttpPackageSerializer serializer("B1");
       return serializer.ParseText(text) ? std::string() : serializer.parse_error();
     }},
};

INSTANTIATE_TEST_SUITE_P(Readers, DeepText, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<Reader>& info) { return info.param.name; });

}  // namespace
