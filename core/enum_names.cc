/*
 * Holds the process-wide tables that turn the integer codes of instrument and futures-order fields
 * into upper-case names, plus lookups in both directions. EnumNameOf turns a code into its name
 * with a keyed search. EnumCodeOf turns a name back into its code by scanning the table. Each
 * table stands alone, so the same name, such as "INVALID", can map to different codes in different
 * tables.
 */
#include "core/enum_names.h"

#include "core/trading_codes.h"

namespace VxSdk2 {

namespace md = pxlib::md;
namespace future = pxlib::future;

// The "INVALID" entries name the codes a newly made futures order carries before its fields are filled.
const EnumNameTable InsClassNames = {
    {md::kClassCont, "CONT"},   {md::kClassFuture, "FUTURE"}, {md::kClassOption, "OPTION"},
    {md::kClassCombine, "COMBINE"}, {md::kClassIndex, "INDEX"},   {md::kClassSpot, "SPOT"},
    {md::kClassStock, "STOCK"}, {md::kClassBond, "BOND"},     {md::kClassFund, "FUND"}};
const EnumNameTable PriceTypeNames = {{future::kPriceLimit, "LIMIT"},
                                      {future::kPriceAny, "ANY"},
                                      {future::kPriceBest, "BEST"},
                                      {future::kPriceFiveLevel, "FIVELEVEL"},
                                      {future::kInvalidPriceType, "INVALID"}};
const EnumNameTable VolumeConditionNames = {{future::kVolumeAny, "ANY"},
                                            {future::kVolumeMin, "MIN"},
                                            {future::kVolumeAll, "ALL"},
                                            {future::kInvalidVolumeCondition, "INVALID"}};
const EnumNameTable TimeConditionNames = {{future::kTimeIoc, "IOC"}, {future::kTimeGfs, "GFS"},
                                          {future::kTimeGfd, "GFD"}, {future::kTimeGtd, "GTD"},
                                          {future::kTimeGtc, "GTC"}, {future::kTimeGfa, "GFA"},
                                          {future::kInvalidTimeCondition, "INVALID"}};
const EnumNameTable OrderStatusNames = {{future::kOrderAlive, "ALIVE"}, {future::kOrderFinished, "FINISHED"}};
const EnumNameTable DirectionNames = {
    {future::kBuy, "BUY"}, {future::kSell, "SELL"}, {future::kInvalidDirection, "INVALID"}};
const EnumNameTable OffsetNames = {{future::kOpen, "OPEN"},
                                   {future::kClose, "CLOSE"},
                                   {future::kCloseToday, "CLOSETODAY"},
                                   {future::kCloseYesterday, "CLOSEYESTERDAY"},
                                   {future::kOpenAndClose, "OPENANDCLOSE"},
                                   {future::kCloseAndOpen, "CLOSEANDOPEN"},
                                   {future::kInvalidOffset, "INVALID"}};
const EnumNameTable OptionClassNames = {{md::kCall, "CALL"}, {md::kPut, "PUT"}};
// Exercise types have one-letter names, so a reverse lookup must be given exactly "A" or "E".
const EnumNameTable ExerciseTypeNames = {{md::kAmerican, "A"}, {md::kEuropean, "E"}};

std::string EnumNameOf(const EnumNameTable& table, std::int32_t code) {
  // find, never operator[]: a lookup must not add the missing code to a shared table.
  const auto entry = table.find(code);
  // An unknown code gives the empty string. No table uses that as a name, so a caller can test for
  // it.
  return entry == table.end() ? std::string() : entry->second;
}

std::optional<std::int32_t> EnumCodeOf(const EnumNameTable& table, std::string_view name) {
  // A map is keyed by code, so a name search must visit every entry, in ascending code order.
  // Within each table every name is distinct, so at most one entry can match.
  for (const auto& [code, entry_name] : table) {
    if (entry_name == name) return code;
  }
  // A name with no match gives nullopt, never a default code. This includes an empty or lower-case
  // name.
  return std::nullopt;
}

}  // namespace VxSdk2
