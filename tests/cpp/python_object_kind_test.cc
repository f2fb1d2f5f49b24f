// Python objects are told apart by their type's name alone: listed names map to their kind, others to kOther.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <string>

#include "api/order_arguments.h"
#include "api/python_object_kind.h"

namespace py = pybind11;

namespace {

using VxSdk2::ArgumentTypeError;
using VxSdk2::KindOf;
using VxSdk2::OrderIdOf;
using VxSdk2::PythonObjectKind;

/// An instance of a fresh Python class of the given name.
py::object InstanceOfClassNamed(const std::string& name) {
  // The dict serves as the local namespace for exec, so the instance the statement creates can be
  // read back from it by key once the statement has run.
  py::dict scope;
  scope["name"] = name;
  // type() builds a new class with no bases whose only class attribute is order_id, so each
  // instance answers order_id with the same text, which the OrderIdOf test below expects back.
  py::exec("instance = type(name, (), {'order_id': 'from-attribute'})()", py::globals(), scope);
  return scope["instance"];
}

// One row of the table: a class name and the kind KindOf must report for an instance of that
// class.
struct KindCase {
  const char* type_name;
  PythonObjectKind kind;
};

class KindByTypeName : public testing::TestWithParam<KindCase> {};

TEST_P(KindByTypeName, MapsTheNameToItsKind) {
  // The generated classes differ only in their name, so any difference in the reported kind comes
  // from the name alone.
  EXPECT_EQ(KindOf(InstanceOfClassNamed(GetParam().type_name)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    PythonObjectKinds, KindByTypeName,
    testing::Values(KindCase{"double", PythonObjectKind::kFloat},
                    KindCase{"DataFrame", PythonObjectKind::kSerialFrame},
                    KindCase{"Series", PythonObjectKind::kSerialFrame}, KindCase{"Quote", PythonObjectKind::kQuote},
                    KindCase{"Account", PythonObjectKind::kAccount}, KindCase{"Order", PythonObjectKind::kOrder},
                    KindCase{"Orders", PythonObjectKind::kOrders}, KindCase{"Trades", PythonObjectKind::kTrades},
                    KindCase{"Position", PythonObjectKind::kPosition},
                    KindCase{"Positions", PythonObjectKind::kPositions},
                    KindCase{"SecuritiesOrder", PythonObjectKind::kSecuritiesOrder},
                    // names match exactly
                    KindCase{"Trade", PythonObjectKind::kOther}, KindCase{"order", PythonObjectKind::kOther},
                    KindCase{"QuoteList", PythonObjectKind::kOther}, KindCase{"", PythonObjectKind::kOther}),
    [](const testing::TestParamInfo<KindCase>& info) {
      // Parameter names become part of the test name and may not be empty, so the empty-name case
      // is renamed; the other names are already plain identifiers.
      const std::string name = info.param.type_name;
      return name.empty() ? std::string("EmptyName") : name;
    });

TEST(PythonObjectKinds, BuiltInValuesGoByTheirTypeNames) {
  // Python's float reports the type name float rather than double, yet both names map to kFloat.
  EXPECT_EQ(KindOf(py::float_(1.5)), PythonObjectKind::kFloat);
  EXPECT_EQ(KindOf(py::int_(1)), PythonObjectKind::kOther);
  // A string whose content is a listed name is still kOther: only its type name, str, is
  // consulted, never the value.
  EXPECT_EQ(KindOf(py::str("Order")), PythonObjectKind::kOther);
  EXPECT_EQ(KindOf(py::none()), PythonObjectKind::kOther);
}

// With a matching kind, the id is read from the object's order_id attribute; a plain string is
// returned unchanged as the id.
TEST(PythonObjectKinds, OrderIdComesFromTheAttributeOfTheGivenKindOnly) {
  EXPECT_EQ(OrderIdOf(InstanceOfClassNamed("Order"), PythonObjectKind::kOrder), "from-attribute");
  EXPECT_EQ(OrderIdOf(InstanceOfClassNamed("SecuritiesOrder"), PythonObjectKind::kSecuritiesOrder), "from-attribute");
  EXPECT_EQ(OrderIdOf(py::str("O-17"), PythonObjectKind::kOrder), "O-17");
  // an order of the other kind is not read as one: it must then be text
  EXPECT_THROW(OrderIdOf(InstanceOfClassNamed("SecuritiesOrder"), PythonObjectKind::kOrder), ArgumentTypeError);
}

}  // namespace
