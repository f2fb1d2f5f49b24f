// Binding of the Python class VxApi over VxPythonApi.
// The collections must be opaque here too, so that get_order() and its kin return the bound classes.
#include "module/collection_types.h"
#include "module/stl_names.h"

#include <pybind11/pybind11.h>

#include "api/vx_python_api.h"
#include "module/serial_methods.h"
#include "module/symbol_info_method.h"
#include "module/registrations.h"
#include "objects/trading_status.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

// Constructor docstring. The init binding also takes the underscored _md_url, _srandom and
// _mock_date_time, which this text leaves out.
constexpr const char* kInitDoc = R"(创建Vexa2 接口实例.

Args:
    account (None/VxSim/VxLm/VxLmStock/VxAccount/VxCtp/VxRohon): [可选] 交易账户:
        * None: 使用默认的本地模拟账户 VxSim
        * VxSim: 使用内置的本地模拟账户
        * VxLm: 使用 Orvane 账户登录行情服务器及 Lumo 模拟交易服务器 (需要 auth)
        * VxLmStock: 使用 Orvane 账户登录行情服务器及 Lumo 股票模拟交易服务器 (需要 auth)
        * VxAccount: 通过行情服务器及交易中继服务器连接实盘账户 (需要期货公司, 账号及密码)
        * VxCtp: 直连行情服务器及期货公司 CTP 交易服务器的实盘账户 (需要期货公司, 账号及密码)
        * VxRohon: 直连融航资管柜台

    auth (VxAuth/str): [必填] 用户的 Orvane 账户, 一个 VxAuth 对象 (在 Orvane 账户中心注册和管理)

    debug(bool/str): [可选] 是否将调试信息输出到指定文件, 默认值为 False

    disable_print(bool): [可选] 是否禁用调试信息的打印, 默认值为 False

    backtest(VxBacktest): [可选] 进入回测模式, 账户必须为 VxSim; VxBacktest 对象使行情, K线及 tick 按回测时段推进

    web_gui(bool/str): [可选] 是否启用图形化网页界面, 默认不启用
        * True: 在随机端口提供网页界面
        * "[ip]:port": 指定网页界面地址, ip 可选, 默认为 0.0.0.0
        策略需要循环调用 wait_update 才能刷新网页; 推荐使用 Google Chrome 或 Firefox 浏览器

Returns:
    VxApi: 当前 VxApi 的一个实例

Example1::

    # 直连行情和交易服务器的实盘账户
    from vxsdk2 import VxApi, VxAuth, VxCtp
    auth = VxAuth("Orvane账户", "账户密码")
    api = VxApi(VxCtp("交易服务器地址", "期货公司代码", "AppID", "授权码", "用户名", "密码"), auth=auth)
)";

constexpr const char* kCloseDoc = R"(关闭Vexa接口实例并释放相应资源

Example::

    from vxsdk2 import VxApi, VxAuth
    api = VxApi(auth=VxAuth("Orvane账户", "账户密码"))
    api.close()
)";

constexpr const char* kWaitUpdateDoc = R"(等待业务数据更新.

调用此函数将阻塞当前线程, 等待 Vexa 主进程发送业务数据更新并返回. 这是 VxApi 中最重要的函数, 每次调用都会刷新
最新的账户状态, 包括订阅的行情, tick 及 K 线; 调仓工具运行时还会执行一次调仓检查和下单.

Args:
    deadline (float): [可选] 截止时间, 自 Unix 纪元起的秒数 (与 time.time() 相同), 默认没有超时 (一直等待)
)";

// is_changing is registered three times. pybind11 merges the docstrings of all overloads into one,
// and only the first overload carries this text.
constexpr const char* kIsChangingDoc = R"(判定 obj 最近是否有更新

当 wait_update 因业务数据更新而返回后, 判定这次更新是否涉及指定对象或其字段. 生成新 K 线时其所有字段都视为
有变更, 此时判定最后一根 K 线将返回 True.

Args:
    obj (any): 任意业务对象, 包括 get_quote 返回的盘口行情, get_kline_serial 返回的 K 线序列, get_account 返回的
        账户对象等

    key (str/list of str): [可选] 需要判断的字段, 默认不指定

Returns:
    bool: 如果本次业务数据更新包含了待判定的数据则返回 True, 否则返回 False.
)";

constexpr const char* kGetQuoteDoc = R"(获取指定合约的盘口行情

Args:
    symbol (str): 指定合约代码, 格式为 交易所代码.合约代码; 交易所代码:
        * CFFEX: 中金所
        * SHFE: 上期所
        * DCE: 大商所
        * CZCE: 郑商所
        * INE: 能源交易所(原油)
        * SSE: 上交所
        * SZSE: 深交所

Returns:
    vxsdk2.Quote: 返回一个盘口行情引用, 其内容将在 wait_update() 时更新; 在收到第一份行情数据之前, 各字段为 NaN 或 0
)";

constexpr const char* kGetQuoteListDoc = R"(获取指定合约列表的盘口行情.

Args:
    symbols (list of str): 合约代码列表

Returns:
    list of vxsdk2.Quote: 每个合约代码对应一个盘口行情引用
)";

constexpr const char* kInsertOrderDoc = R"(发送下单指令, 注意: 与 VxSdk 不同, VxSdk2 下单指令会立即发出, 无需等待用户调用 wait_update() 函数

Args:
    symbol (str): 合约代码, 格式为 交易所代码.合约代码, 例如 "SHFE.cu1801"

    direction (str): "BUY" 或 "SELL"

    offset (str): "OPEN", "CLOSE" 或 "CLOSETODAY" (上期所和能源交易所用 "CLOSETODAY" 平今仓, 用 "CLOSE" 平昨仓;
        其他交易所用 "CLOSE", 按交易所规则平仓)

    volume (int): 下单数量, 期货为合约手数

    account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 下单账户实例, 多账户时必填

    trading_unit(int): [可选] 交易单元编号
)";

constexpr const char* kCancelOrderDoc = R"(发送撤单指令, 注意: 与 VxSdk 不同, VxSdk2 撤单指令会立即发出, 无需等待用户调用 wait_update() 函数

Args:
    order_or_order_id (str): 要撤销的委托单或委托单号

    account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 撤单账户实例, 多账户时必填
)";

constexpr const char* kGetAccountDoc = R"(获取用户账户资金信息

Args:
    account (VxAccount/VxLm/VxRohon/VxCtp/VxSim): [可选] 账户实例, 多账户时必填

    trading_unit (int): [可选] 交易单元编号

Returns:
    vxsdk2.Account: 返回一个账户对象引用, 其内容将在 wait_update() 时更新
)";

constexpr const char* kGetPositionDoc = R"(获取用户持仓信息

Args:
    symbol (str): [可选] 合约代码, 不填时返回所有持仓

    account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 账户实例, 多账户时必填

    trading_unit (int): [可选] 交易单元编号

Returns:
    vxsdk2.Position: 指定 symbol 时返回一个持仓对象引用, 其内容将在 wait_update() 时更新; 不填 symbol 时返回
    包含所有持仓的集合引用, 用法与 dict 相同, 键为合约代码, 值为 Position 对象
)";

constexpr const char* kGetOrderDoc = R"(获取用户委托单信息

Args:
    order_id (str): [可选] 委托单号, 不填时返回所有委托单

    account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 账户实例, 多账户时必填

    trading_unit (int): [可选] 交易单元编号

Returns:
    vxsdk2.Order: 指定 order_id 时返回一个委托单对象引用, 其内容将在 wait_update() 时更新; 不填 order_id 时返回
    包含所有委托单的集合引用, 用法与 dict 相同, 键为委托单号, 值为 Order 对象
)";

constexpr const char* kGetTradeDoc = R"(获取用户成交信息

Args:
    trade_id (str): [可选] 成交编号, 不填时返回所有成交

    account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 账户实例, 多账户时必填

    trading_unit (int): [可选] 交易单元编号

Returns:
    vxsdk2.Trade: 指定 trade_id 时返回一个成交对象引用, 其内容将在 wait_update() 时更新; 不填 trade_id 时返回
    当前交易日所有成交的集合引用, 用法与 dict 相同, 键为成交编号, 值为 Trade 对象
)";

constexpr const char* kGetTradingUnitDoc = R"(查询交易单元信息.

Returns:
    list of int: 目前已有存储数据的交易单元 (只有未成交委托单的交易单元视为没有数据)
)";

constexpr const char* kDeleteTradingUnitDoc = R"(删除本地存储的交易节点数据.

Args:
    trading_unit(int/str): [可选] 要删除数据的交易单元, 值为 ALL 时删除所有交易单元
)";

constexpr const char* kQueryQuotesDoc = R"(根据相应的参数发送合约服务请求查询，并返回查询结果.

Args:
    ins_class (str): [可选] 合约类型
        * FUTURE: 期货
        * CONT: 主连
        * COMBINE: 组合
        * INDEX: 指数
        * OPTION: 期权
        * STOCK: 股票

    exchange_id (str): [可选] 交易所
        * CFFEX: 中金所
        * SHFE: 上期所
        * DCE: 大商所
        * CZCE: 郑商所
        * INE: 能源交易所(原油)
        * SSE: 上交所
        * SZSE: 深交所

    product_id (str): [可选] 品种 (股票和期权不能按品种筛选)

    expired (bool): [可选] 是否已下市

    has_night (bool): [可选] 是否有夜盘, 默认为 None: None 表示不区分, True 只返回有夜盘的品种, False 只返回
        没有夜盘的品种

Returns:
    list: 符合条件的合约代码
)";

constexpr const char* kQueryContQuotesDoc = R"(根据填写的参数筛选，返回主力连续合约对应的标的合约列表.

Args:
    exchange_id (str): [可选] 交易所, 与 query_quotes 相同

    product_id (str): [可选] 品种

    has_night (bool): [可选] 是否有夜盘, 默认为 None: None 表示不区分, True 只返回有夜盘的品种, False 只返回
        没有夜盘的品种

Returns:
    list: 符合条件的合约代码
)";

constexpr const char* kQueryOptionsDoc = R"(发送合约服务请求查询，查询符合条件的期权列表，并返回查询结果.

Args:
    underlying_symbol (str): 标的合约

    option_class (str): [可选] 期权类型, CALL 或 PUT

    exercise_year (int): [可选] 最后行权日的年份

    exercise_month (int): [可选] 最后行权日的月份

    strike_price (float): [可选] 行权价格

    expired (bool): [可选] 是否已下市

    has_A (bool): [可选] True 只返回合约代码中含有 A 的期权, False 只返回不含 A 的期权, 默认为 None 不区分

Returns:
    list: 符合条件的期权代码
)";

constexpr const char* kQueryAllLevelOptionsDoc = R"(发送合约服务请求查询，查询符合条件的期权列表，返回全部的实值、平值、虚值期权

Args:
    underlying_symbol (str): [必填] 标的合约 (每个标的只在一个交易所有期权)

    underlying_price (float): [必填] 用户自选的标的价格 (最新价, 最高价, 开盘价等), 用来判定实值, 平值和虚值

    option_class (str): [必填] 期权类型, CALL 或 PUT

    exercise_year (int): [可选] 最后行权日的年份

    exercise_month (int): [可选] 最后行权日的月份

    has_A (bool): [可选] True 只返回合约代码中含有 A 的期权, False 只返回不含 A 的期权, 默认为 None 不区分

Returns:
    三个列表, 依次为实值期权, 平值期权和虚值期权; 平值期权列表只有一个元素; 看涨期权的行权价从列表到列表逐级升高,
    看跌期权则逐级降低. 平值期权的选取方法: (1) 在符合条件的期权中, 行权价等于给定价格的那一个; (2) 否则取行权价与
    给定价格差的绝对值最小的那一个; (3) 两者同样接近时取虚值的那一个; 其余各档由此得出.

Example::

    # 读取期货行情, 按最新价将其看涨期权分为三档并打印
    quote = api.get_quote("DCE.m2409")
    in_money, at_money, out_of_money = api.query_all_level_options("DCE.m2409", quote.last_price, "CALL")
    print(in_money, at_money, out_of_money)
)";

// Docstring of _insert_stock_order. The binding also accepts limit_price, defaulting to None.
constexpr const char* kInsertStockOrderDoc = R"(股票委托下单

Args:
    symbol (str): 证券代码, 格式为 交易所代码.证券代码, 例如 "SSE.600000"

    direction (str): "BUY" 或 "SELL"

    volume (int): 下单股数
)";

constexpr const char* kGetTradingStatusDoc = R"(
获取指定合约的交易状态

Args:
    symbol (str): 合约代码

Returns:
    vxsdk2.TradingStatus: 返回指定合约的交易状态引用. 对于每个在交易所交易的品种, 它在任意时刻都处于以下三种状态之一:
        * AUCTIONORDERING : 集合竞价报单, 允许用户报单, 报单不会立即成交, 而是等到集合竞价撮合阶段成交
        * CONTINOUS : 连续交易, 主要的交易时段
        * NOTRADING : 非交易时段, 例如午休时间、收盘时间、集合竞价撮合. 不允许用户报单

Example::

    # 在集合竞价报单阶段开仓
    from vxsdk2 import VxApi, VxAuth, VxCtp
    account = VxCtp("交易服务器地址", "期货公司代码", "AppID", "授权码", "用户名", "密码")
    api = VxApi(account, auth=VxAuth("Orvane账户", "账户密码"))
    ts = api.get_trading_status("SHFE.cu2201")
    while True:
        api.wait_update()
        if ts.trade_status == "AUCTIONORDERING":
            order = api.insert_order("SHFE.cu2201", "BUY", "OPEN", 1, 71400)
            break
)";

}  // namespace

// Methods are added in several cls.def chains. pybind11 tries the overloads of one name in the
// order they were registered, so the order inside the is_changing group and the get_* pairs
// decides which overload a call reaches. Splitting the chains does not change that order.
void RegisterVxApi(py::module_& m) {
  using Api = VxPythonApi;
  // reference_internal ties the lifetime of each single-record result to the api object that
  // returned it. A Position or Order the strategy keeps therefore keeps that api object alive too.
  const auto ref = py::return_value_policy::reference_internal;
  // A collection shares ownership of its map and keeps its api object alive too: an api object the strategy
  // dropped is closed only once its collections are gone.
  const py::keep_alive<0, 1> keeps_api;
  // The holder is std::shared_ptr<VxPythonApi>, so Python wrappers share ownership of the api
  // object instead of owning it outright.
  py::class_<Api, std::shared_ptr<Api>> cls(m, "VxApi");
  // Nine parameters. The first five are py::object, so account, auth and backtest accept None or
  // an object, and web_gui and debug accept a bool or a string. disable_print is a plain bool. The
  // three underscored ones take a string, an int32 and an int64, defaulting to empty, 0 and 0.
  cls.def(py::init<py::object, py::object, py::object, py::object, py::object, bool, std::string, std::int32_t,
                    std::int64_t>(),
           py::arg("account") = py::none(), py::arg("auth") = py::none(), py::arg("backtest") = py::none(),
           py::arg("web_gui") = false, py::arg("debug") = false, py::arg("disable_print") = false,
           py::arg("_md_url") = "", py::arg("_srandom") = 0, py::arg("_mock_date_time") = 0, kInitDoc)
      .def("close", &Api::Close, kCloseDoc)
      .def("wait_update", &Api::WaitUpdate, py::arg("deadline") = 0.0, kWaitUpdateDoc)
      .def("is_changing", &Api::IsChangingKey, kIsChangingDoc)
      .def("is_changing", &Api::IsChangingKeys)
      .def("is_changing", &Api::IsChangingObject)
      .def("get_quote", &Api::LoadQuote, py::arg("symbol"), kGetQuoteDoc)
      .def("get_quote_list", &Api::LoadQuoteList, py::arg("symbols"), kGetQuoteListDoc);
  // The serial getters take self as a py::object inside lambdas, so they are added by the helper
  // instead of this chain. Their names match no other method, so their place in the sequence does
  // not affect dispatch.
  BindSerialMethods(cls);
  // get_position, get_order and get_trade each come as a pair. The first overload requires symbol,
  // order_id or trade_id, so a call without it falls through to the *All overload. That overload
  // returns the collection and, through keeps_api, keeps the api object alive as long as the
  // collection. Example: api.get_order() fails the first overload for lack of order_id and reaches
  // GetOrderAll. Only the first of each pair carries the docstring.
  cls.def("insert_order", &Api::InsertOrder, py::arg("symbol") = "", py::arg("direction") = "",
           py::arg("offset") = "", py::arg("volume") = 0, py::arg("limit_price") = py::none(),
           py::arg("account") = py::none(), py::arg("trading_unit") = 0, kInsertOrderDoc)
      .def("cancel_order", &Api::CancelOrder, py::arg("order_or_order_id") = py::none(),
           py::arg("account") = py::none(), kCancelOrderDoc)
      .def("get_account", &Api::GetAccount, py::arg("account") = py::none(), py::arg("trading_unit") = 0,
           kGetAccountDoc)
      .def("get_position", &Api::GetPositionBySymbol, py::arg("symbol"), py::arg("account") = py::none(),
           py::arg("trading_unit") = 0, ref, kGetPositionDoc)
      .def("get_position", &Api::GetPositionAll, py::arg("account") = py::none(), py::arg("trading_unit") = 0,
           keeps_api)
      .def("get_order", &Api::GetOrderById, py::arg("order_id"), py::arg("account") = py::none(),
           py::arg("trading_unit") = 0, ref, kGetOrderDoc)
      .def("get_order", &Api::GetOrderAll, py::arg("account") = py::none(), py::arg("trading_unit") = 0, keeps_api)
      .def("get_trade", &Api::GetTradeById, py::arg("trade_id"), py::arg("account") = py::none(),
           py::arg("trading_unit") = 0, ref, kGetTradeDoc)
      .def("get_trade", &Api::GetTradeAll, py::arg("account") = py::none(), py::arg("trading_unit") = 0, keeps_api)
      .def("get_trading_unit", &Api::GetTradingUnit, kGetTradingUnitDoc)
      .def("_delete_trading_unit", &Api::DeleteTradingUnit, py::arg("trading_unit") = 0, kDeleteTradingUnitDoc);
  // query_symbol_info is added through its helper, which turns the JSON text into a pandas
  // DataFrame by way of io.StringIO.
  BindQuerySymbolInfo(cls);
  // The filters that can be left open (expired, has_night, has_A) default to None rather than
  // False, so None, True and False remain three distinct cases. Strings default to empty, and
  // year, month and strike default to zero. query_all_level_options alone requires its first three
  // arguments.
  cls.def("query_quotes", &Api::QueryQuotes, py::arg("ins_class") = "", py::arg("exchange_id") = "",
           py::arg("product_id") = "", py::arg("expired") = py::none(), py::arg("has_night") = py::none(),
           kQueryQuotesDoc)
      .def("query_cont_quotes", &Api::QueryContinuousQuotes, py::arg("exchange_id") = "",
           py::arg("product_id") = "", py::arg("has_night") = py::none(), kQueryContQuotesDoc)
      .def("query_options", &Api::QueryOptions, py::arg("underlying_symbol") = "", py::arg("option_class") = "",
           py::arg("exercise_year") = 0, py::arg("exercise_month") = 0, py::arg("strike_price") = 0.0,
           py::arg("expired") = py::none(), py::arg("has_A") = py::none(), kQueryOptionsDoc)
      .def("query_all_level_options", &Api::QueryAllLevelOptions, py::arg("underlying_symbol"),
           py::arg("underlying_price"), py::arg("option_class"), py::arg("exercise_year") = 0,
           py::arg("exercise_month") = 0, py::arg("has_A") = py::none(), kQueryAllLevelOptionsDoc)
      .def("get_trading_status", &Api::GetTradingStatus, py::arg("symbol"), kGetTradingStatusDoc);
  // The stock methods carry a leading underscore. Their getters follow the futures pattern,
  // reference_internal for one record and keeps_api for a collection, but take no account or
  // trading_unit argument. Only _insert_stock_order has a docstring.
  cls.def("_insert_stock_order", &Api::InsertStockOrder, py::arg("symbol") = "", py::arg("direction") = "",
          py::arg("volume") = 0, py::arg("limit_price") = py::none(), kInsertStockOrderDoc)
      .def("_cancel_stock_order", &Api::CancelStockOrder, py::arg("order_or_order_id") = py::none())
      .def("_get_stock_account", &Api::GetStockAccount, ref)
      .def("_get_stock_position", &Api::GetStockPositionBySymbol, py::arg("symbol"), ref)
      .def("_get_stock_position", &Api::GetStockPositionAll, keeps_api)
      .def("_get_stock_order", &Api::GetStockOrderById, py::arg("order_id"), ref)
      .def("_get_stock_order", &Api::GetStockOrderAll, keeps_api)
      .def("_get_stock_trade", &Api::GetStockTradeById, py::arg("trade_id"), ref)
      .def("_get_stock_trade", &Api::GetStockTradeAll, keeps_api);
}

}  // namespace VxSdk2
