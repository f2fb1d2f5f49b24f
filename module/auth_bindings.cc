// Python classes VxAuth, ta, vxdatetime and tafunc.
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "accounts/vx_auth.h"
#include "module/registrations.h"

/// Construction imports the Python module "ta".
struct Ta {};
/// Construction imports the Python module "vxdatetime".
struct Datetime {};
/// Construction imports the Python module "tafunc".
struct TaFunc {};

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr const char* kVxAuthDoc = R"doc(用户认证类, 使用Orvane账户进行认证授权, Orvane账户可在 Orvane 账户中心 (https://account.orvane.com) 注册、登录和管理.

Args:
    user_name (str): [必填] Orvane 账户, 可以是邮箱、用户名或手机号

    password (str): [必填] Orvane 账户密码

Returns:
    VxAuth: 当前认证授权实例

Example::

    from vxsdk2 import VxApi, VxAuth, VxLm

    # 使用 Lumo 模拟账户登录
    api = VxApi(VxLm(), auth=VxAuth("Orvane 用户名", "Orvane 密码"))
    api.close()
)doc";

/// Make the empty native object once the Python module `name` imports; the import's own error
/// propagates unchanged and no instance is made.
template <typename T>
std::unique_ptr<T> ImportThenMake(const char* name) {
  auto object = std::make_unique<T>();
  PyObject* module = PyImport_ImportModule(name);
  if (module == nullptr) throw py::error_already_set();
  Py_DECREF(module);
  return object;
}

}  // namespace

void RegisterAuthAndImportClasses(py::module_& m) {
  py::class_<VxAuth, std::shared_ptr<VxAuth>>(m, "VxAuth")
      .def(py::init([](const std::string& user_name, const std::string& password) {
             return std::make_shared<VxAuth>(user_name, password, "");
           }),
           py::arg("user_name"), py::arg("password"), kVxAuthDoc);
  py::class_<Ta>(m, "ta").def(py::init([] { return ImportThenMake<Ta>("ta"); }));
  py::class_<Datetime>(m, "vxdatetime").def(py::init([] { return ImportThenMake<Datetime>("vxdatetime"); }));
  py::class_<TaFunc>(m, "tafunc").def(py::init([] { return ImportThenMake<TaFunc>("tafunc"); }));
}

}  // namespace VxSdk2
