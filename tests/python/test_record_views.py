"""Record views: which record each member reads, empty values, computed members and JSON text."""
import json
import math

import pytest

NAN = float("nan")


def same(a, b):
    """Equal, counting NaN equal to NaN and telling int from float from bool."""
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return type(a) is type(b) and a == b


def record_json(text):
    """Parse a record's JSON text, keeping NaN as the writer's "-"."""
    return json.loads(text)


# --- empty values: (maker, field names by empty value) ------------------------------------------------------------

QUOTE_FLOATS = ["last_price"] + [f"{side}_price{i}" for side in ("ask", "bid") for i in range(1, 6)] + [
    "highest", "lowest", "open", "close", "average", "amount", "settlement", "upper_limit", "lower_limit",
    "pre_settlement", "pre_close", "price_tick", "strike_price", "margin", "commission"]
QUOTE_INTS = [f"{side}_volume{i}" for side in ("ask", "bid") for i in range(1, 6)] + [
    "volume", "open_interest", "pre_open_interest", "price_decs", "max_limit_order_volume",
    "max_market_order_volume", "delivery_year", "delivery_month"]
QUOTE_TEXTS = ["exchange_id", "symbol", "instrument_id", "instrument_name", "product_id"]

ORDER_TEXTS = ["order_id", "exchange_order_id", "exchange_id", "instrument_id", "last_msg", "investor_id", "_user_key"]
TRADE_TEXTS = ["order_id", "trade_id", "exchange_trade_id", "exchange_id", "instrument_id", "_user_key"]
ACCOUNT_FLOATS = ["pre_balance", "balance", "client_equity", "available", "float_profit", "position_profit",
                  "close_profit", "frozen_margin", "margin", "frozen_commission", "commission", "frozen_premium",
                  "premium", "deposit", "withdraw", "risk_ratio", "market_value", "ctp_balance", "ctp_available"]
POSITION_INTS = ["pos_long_his", "pos_long_today", "pos_short_his", "pos_short_today", "volume_long_today",
                 "volume_long_his", "volume_long", "volume_long_frozen_today", "volume_long_frozen_his",
                 "volume_short_today", "volume_short_his", "volume_short", "volume_short_frozen_today",
                 "volume_short_frozen_his", "pos", "pos_long", "pos_short", "volume_long_yd", "volume_short_yd",
                 "unit_id"]
POSITION_FLOATS = [f"{kind}_{side}" for kind in ("open_price", "open_cost", "position_price", "position_cost",
                                                  "float_profit", "position_profit", "margin", "market_value")
                   for side in ("long", "short")] + ["float_profit", "position_profit", "margin", "close_profit"]
SECURITY_ACCOUNT_FLOATS = ["available", "available_his", "buy_frozen_balance", "buy_frozen_fee", "buy_balance_today",
                           "buy_fee_today", "sell_balance_today", "sell_fee_today", "deposit", "withdraw",
                           "drawable", "market_value", "asset", "asset_his", "dividend_balance_today", "cost",
                           "hold_profit", "float_profit_today", "real_profit_today", "profit_today",
                           "profit_rate_today"]
SECURITY_POSITION_INTS = ["volume_his", "volume", "buy_volume_today", "sell_volume_today", "shared_volume_today",
                          "buy_volume_his", "sell_volume_his"]
SECURITY_POSITION_FLOATS = ["last_price", "buy_balance_today", "buy_fee_today", "sell_balance_today",
                            "sell_fee_today", "devidend_balance_today", "buy_balance_his", "buy_fee_his",
                            "sell_balance_his", "sell_fee_his", "cost_his", "cost", "market_value_his",
                            "market_value", "float_profit_today", "real_profit_today", "profit_today",
                            "profit_rate_today", "hold_profit", "real_profit_total", "real_profit_total_his",
                            "profit_total", "profit_rate_total"]


def fields(floats=(), ints=(), texts=(), **others):
    table = {name: NAN for name in floats}
    table.update({name: 0 for name in ints})
    table.update({name: "" for name in texts})
    table.update(others)
    return table


# Members with a `_get_` partner, by class: name -> empty value.
PAIRED = {
    "quote": fields(QUOTE_FLOATS, QUOTE_INTS, QUOTE_TEXTS, volume_multiple=0.0, expired=False,
                    datetime="1970-01-01 08:00:00.000000", underlying_symbol=""),
    "order": fields(["limit_price"], ["volume_orign", "volume_left", "unit_id", "insert_date_time"], ORDER_TEXTS),
    "trade": fields(["price"], ["volume"], TRADE_TEXTS),
    "account": fields(ACCOUNT_FLOATS, (), ["investor_id", "_user_key"], currency="CNY"),
    "position": fields(POSITION_FLOATS, POSITION_INTS,
                       ["exchange_id", "instrument_id", "investor_id", "symbol", "_user_key"]),
    "security_account": fields((), (), ["user_id"], currency="CNY",
                               **{name: 0.0 for name in SECURITY_ACCOUNT_FLOATS}),
    "security_position": fields(SECURITY_POSITION_FLOATS, SECURITY_POSITION_INTS,
                                ["user_id", "exchange_id", "instrument_id", "symbol", "create_date"]),
    "security_order": fields(["limit_price"], ["volume_orign", "volume_left", "insert_date_time"],
                             ["user_id", "exchange_id", "instrument_id", "order_id", "status_msg"]),
    "security_trade": fields(["price"], ["volume"],
                             ["user_id", "trade_id", "exchange_id", "instrument_id", "order_id",
                              "exchange_trade_id"], fee=0.0, balance=0.0),
}

# Members without a partner (or whose partner has its own rule), read with no current record.
UNPAIRED = {
    "quote": {"_key": "", "underlying_symbol": "", "expire_datetime": 0.0, "trading_time": {},
              "datetime": "1970-01-01 08:00:00.000000", "ins_class": "", "last_exercise_datetime": NAN,
              "option_class": "CALL", "exercise_type": "A"},
    "order": {"_key": "", "direction": "", "offset": "", "price_type": "", "volume_condition": "",
              "time_condition": "", "status": "", "is_dead": False, "is_online": False, "is_error": False},
    "trade": {"trade_date_time": 0, "direction": "", "offset": ""},
    "account": {"_key": ""},
    "position": {"_key": ""},
    "security_order": {"direction": "BUY", "price_type": "LIMIT", "status": "ALIVE"},
    "security_trade": {"direction": "BUY", "trade_date_time": 0},
}

# Snapshot-only members of Quote: their value when the node has no first snapshot.
QUOTE_FIRST_SNAPSHOT_EMPTY = {"underlying_symbol": "", "expire_datetime": 0.0, "trading_time": {}, "ins_class": "",
                              "last_exercise_datetime": NAN, "option_class": "CALL", "exercise_type": "A"}

PAIRED_CASES = [pytest.param(kind, name, empty, id=f"{kind}.{name}")
                for kind, table in PAIRED.items() for name, empty in table.items()]
UNPAIRED_CASES = [pytest.param(kind, name, empty, id=f"{kind}.{name}")
                  for kind, table in UNPAIRED.items() for name, empty in table.items()]


@pytest.mark.parametrize("kind, name, empty", PAIRED_CASES)
def test_paired_member_empty_without_its_record(nodes, kind, name, empty):
    # Present snapshots but no current record: the property is empty.
    view = getattr(nodes, kind)(current=None, first={}, second={})
    assert same(getattr(view, name), empty)
    # Present current record but no snapshots: both partners are empty.
    view = getattr(nodes, kind)(current={}, first=None, second=None)
    getter = getattr(view, "_get_" + name)
    assert same(getter(True), empty)
    assert same(getter(False), empty)


@pytest.mark.parametrize("kind, name, empty", UNPAIRED_CASES)
def test_unpaired_member_empty_without_current_record(nodes, kind, name, empty):
    view = getattr(nodes, kind)(current=None, first=None, second=None)
    assert same(getattr(view, name), empty)


@pytest.mark.parametrize("name, empty", list(QUOTE_FIRST_SNAPSHOT_EMPTY.items()), ids=list(QUOTE_FIRST_SNAPSHOT_EMPTY))
def test_quote_snapshot_members_ignore_current_record(nodes, name, empty):
    full = {"ins_class": 4, "expire_datetime": 10**18, "last_exercise_datetime": 10**18, "option_class": 2,
            "exercise_type": 2, "day_periods": [["09:00:00", "10:15:00"]]}
    quote = nodes.quote(current=full, first=None)
    assert same(getattr(quote, name), empty)


@pytest.mark.parametrize("kind", ["order", "trade", "account", "position", "security_account",
                                  "security_position", "security_order", "security_trade"])
def test_single_record_views_have_length_one(nodes, kind):
    view = getattr(nodes, kind)()
    assert len(view) == 1
    assert bool(view)


def test_quote_and_trading_status_have_no_length(nodes):
    with pytest.raises(TypeError):
        len(nodes.quote(current={}))
    with pytest.raises(TypeError):
        len(nodes.trading_status("SHFE.cu1801", "CONTINOUS"))


# --- snapshot getters read the right record -----------------------------------------------------------------------

SNAPSHOT_CASES = [
    # kind, record field, member, (current, first, second) field values, expected member values
    ("quote", "last_price", "last_price", (1.5, 2.5, 3.5), (1.5, 2.5, 3.5)),
    ("quote", "volume", "volume", (-1, 2, 3), (-1, 2, 3)),
    ("quote", "expired", "expired", (True, False, True), (True, False, True)),
    ("quote", "instrument_name", "instrument_name", ("铜", "b", "c"), ("铜", "b", "c")),
    ("quote", "datetime", "datetime", (0, 1_500_000_000_250_999_999, -1),
     ("1970-01-01 08:00:00.000000", "2017-07-14 10:40:00.250999", "1970-01-01 07:59:59.999999")),
    ("order", "insert_date_time", "insert_date_time", (1_600_000_000_000_000_000, 2**40, 3),
     (1_600_000_000_000_000_000, 2**40, 3)),
    ("order", "user_key", "_user_key", ("u1", "u2", "u3"), ("u1", "u2", "u3")),
    ("order", "unit_id", "unit_id", (-3, 0, 12), (-3, 0, 12)),
    ("trade", "exchange_trade_id", "trade_id", ("T1", "T2", "T3"), ("T1", "T2", "T3")),
    ("trade", "exchange_trade_id", "exchange_trade_id", ("T1", "T2", "T3"), ("T1", "T2", "T3")),
    ("trade", "price", "price", (1.0, NAN, 3.0), (1.0, NAN, 3.0)),
    ("account", "currency", "currency", ("USD", "", "HKD"), ("USD", "", "HKD")),
    ("account", "balance", "ctp_balance", (1.0, 2.0, 3.0), (1.0, 2.0, 3.0)),
    ("account", "available", "ctp_available", (1.0, 2.0, 3.0), (1.0, 2.0, 3.0)),
    ("account", "client_equity", "client_equity", (1.0, 2.0, 3.0), (1.0, 2.0, 3.0)),
    ("position", "unit_id", "unit_id", (1, 2, 3), (1, 2, 3)),
    ("position", "investor_id", "investor_id", ("a", "b", "c"), ("a", "b", "c")),
    ("security_account", "profit_rate_today", "profit_rate_today", (NAN, 0.5, 1.5), (NAN, 0.5, 1.5)),
    ("security_position", "cost_his", "cost_his", (1.0, 2.0, 3.0), (1.0, 2.0, 3.0)),
    ("security_position", "create_date", "create_date", ("d1", "d2", "d3"), ("d1", "d2", "d3")),
    ("security_order", "status_msg", "status_msg", ("m1", "m2", "m3"), ("m1", "m2", "m3")),
    ("security_order", "insert_date_time", "insert_date_time", (2**40, 2, 3), (2**40, 2, 3)),
    ("security_trade", "fee", "fee", (1.0, 2.0, 3.0), (1.0, 2.0, 3.0)),
]


@pytest.mark.parametrize("kind, field, member, values, expected", SNAPSHOT_CASES,
                         ids=[f"{c[0]}.{c[2]}" for c in SNAPSHOT_CASES])
def test_snapshot_getters_read_the_right_record(nodes, kind, field, member, values, expected):
    current, first, second = ({field: value} for value in values)
    view = getattr(nodes, kind)(current=current, first=first, second=second)
    assert same(getattr(view, member), expected[0])
    assert same(getattr(view, "_get_" + member)(False), expected[1])
    assert same(getattr(view, "_get_" + member)(True), expected[2])


def test_views_read_the_node_anew(nodes):
    quote = nodes.quote(current={"last_price": 1.0})
    nodes.set_quote(quote, "current", {"last_price": 2.0})
    assert quote.last_price == 2.0


# --- Quote --------------------------------------------------------------------------------------------------------

@pytest.mark.parametrize("option_class, exercise_type, keys, tail", [
    pytest.param(0, 0, 55, None, id="future"),
    pytest.param(2, 1, 57, ("PUT", "A"), id="put-american"),
    pytest.param(1, 2, 57, ("CALL", "E"), id="call-european"),
    pytest.param(1, 0, 56, ("CALL", None), id="exercise-type-0"),
])
def test_quote_json_option_keys(nodes, option_class, exercise_type, keys, tail):
    quote = nodes.quote(current={"option_class": option_class, "exercise_type": exercise_type})
    data = record_json(repr(quote))
    assert len(data) == keys
    assert list(data)[-3:] == ["product_id", "margin", "commission"]
    if tail:
        assert data.get("option_class") == tail[0]
        assert data.get("exercise_type") == tail[1]


@pytest.mark.parametrize("code, option_class, exercise_type", [
    (0, "CALL", "A"), (1, "CALL", "A"), (2, "PUT", "E"), (3, "CALL", "A"), (-1, "CALL", "A")])
def test_quote_option_names_by_code(nodes, code, option_class, exercise_type):
    quote = nodes.quote(first={"option_class": code, "exercise_type": code})
    assert quote.option_class == option_class
    assert quote.exercise_type == exercise_type


def test_quote_first_snapshot_and_current_record_differ(nodes):
    quote = nodes.quote(current={"last_price": 1.0, "option_class": 1, "expire_datetime": 0},
                        first={"last_price": 9.0, "option_class": 2, "expire_datetime": 1_500_000_000_500_000_000})
    assert quote.last_price == 1.0
    assert quote.option_class == "PUT"
    assert quote.expire_datetime == 1500000000.5


def test_quote_volume_multiple_empty_is_zero(nodes):
    quote = nodes.quote()
    assert quote.volume_multiple == 0.0 and not math.isnan(quote.volume_multiple)
    assert quote._get_volume_multiple(True) == 0.0
    assert math.isnan(quote.last_price)


@pytest.mark.parametrize("day, expected", [
    pytest.param([["09:00:00", "10:15:00"], ["10:30:00", "11:30:00"]],
                 [["09:00:00", "10:15:00"], ["10:30:00", "11:30:00"]], id="two-periods"),
    pytest.param([["09:00:00", "10:15:00", "extra"]], [["09:00:00", "10:15:00"]], id="three-texts"),
    pytest.param([["09:00:00"]], [["09:00:00", ""]], id="one-text"),
    pytest.param([[]], [["", ""]], id="empty-period"),
    pytest.param([], [], id="no-periods"),
])
def test_quote_trading_time(nodes, day, expected):
    quote = nodes.quote(first={"day_periods": day, "night_periods": [["21:00:00", "25:00:00"]]})
    assert quote.trading_time == {"day": expected, "night": [["21:00:00", "25:00:00"]]}
    assert list(quote.trading_time) == ["day", "night"]


def test_quote_underlying_symbol_reads_first_snapshot_getter_reads_current(nodes):
    underlying = nodes.quote(current={"symbol": "SHFE.cu1801-now"}, first={"symbol": "SHFE.cu1801"})
    quote = nodes.quote(current={}, first={"underlying": underlying}, second={"underlying": underlying})
    assert quote.underlying_symbol == "SHFE.cu1801"
    assert quote._get_underlying_symbol(False) == "SHFE.cu1801-now"
    assert quote._get_underlying_symbol(True) == "SHFE.cu1801-now"
    # The JSON text follows the current record's link, which this quote lacks.
    assert record_json(repr(quote))["underlying_symbol"] == ""
    linked = nodes.quote(current={"underlying": underlying})
    assert record_json(repr(linked))["underlying_symbol"] == "SHFE.cu1801"


def test_quote_underlying_without_snapshots(nodes):
    underlying = nodes.quote(current={"symbol": "A"})
    quote = nodes.quote(first={"underlying": underlying})
    assert quote.underlying_symbol == ""
    assert quote._get_underlying_symbol(False) == "A"
    assert quote._get_underlying_symbol(True) == ""


def test_quote_key_and_ins_class(nodes):
    quote = nodes.quote(current={"symbol": "SHFE.cu1801"}, first={"ins_class": 3})
    assert quote._key == quote.symbol == "SHFE.cu1801"
    assert quote.ins_class == ""
    quote = nodes.quote(first={"ins_class": 256})
    assert quote.ins_class == "FUND"


# --- Order and Trade ----------------------------------------------------------------------------------------------

@pytest.mark.parametrize("status, exchange_order_id, dead, online, error, name", [
    pytest.param(0, "", False, False, False, "ALIVE", id="alive-unconfirmed"),
    pytest.param(0, "EX1", False, True, False, "ALIVE", id="alive-online"),
    pytest.param(1, "", True, False, True, "FINISHED", id="finished-error"),
    pytest.param(1, "EX1", True, False, False, "FINISHED", id="finished"),
    pytest.param(7, "", False, False, False, "Unknown ORDER_STATUS_TYPE", id="unknown-no-id"),
    pytest.param(7, "EX1", False, False, False, "Unknown ORDER_STATUS_TYPE", id="unknown-with-id"),
])
def test_order_states(nodes, status, exchange_order_id, dead, online, error, name):
    order = nodes.order(current={"status": status, "exchange_order_id": exchange_order_id})
    assert (order.is_dead, order.is_online, order.is_error) == (dead, online, error)
    assert order.status == name
    assert order.status == name  # a second read gives the same text


@pytest.mark.parametrize("current, second, flag, expected", [
    pytest.param({"status": 1}, None, True, "FINISHED", id="no-second-reads-current"),
    pytest.param(None, None, True, "ALIVE", id="nothing"),
    pytest.param({"status": 0}, {"status": 1}, True, "FINISHED", id="second"),
    pytest.param({"status": 5}, {"status": 0}, False, "Unknown ORDER_STATUS_TYPE", id="false-reads-current"),
    pytest.param(None, {"status": 1}, False, "ALIVE", id="false-without-current"),
])
def test_order_snapshot_status(nodes, current, second, flag, expected):
    order = nodes.order(current=current, first={"status": 1}, second=second)
    assert order._get_status(flag) == expected


@pytest.mark.parametrize("member, field, code, name", [
    ("direction", "direction", 2, "INVALID"), ("direction", "direction", 9, ""),
    ("direction", "direction", -1, ""), ("offset", "offset", 3, "CLOSEYESTERDAY"),
    ("offset", "offset", 4, "OPENANDCLOSE"), ("offset", "offset", 5, "CLOSEANDOPEN"), ("offset", "offset", 7, ""),
    ("price_type", "price_type", 4, "INVALID"), ("price_type", "price_type", 5, ""),
    ("volume_condition", "volume_condition", 2, "ALL"), ("time_condition", "time_condition", 0, ""),
    ("time_condition", "time_condition", 6, "GFA"),
])
def test_order_code_names(nodes, member, field, code, name):
    order = nodes.order(current={field: code})
    assert getattr(order, member) == name
    assert getattr(order, member) == name


def test_trade_code_names_and_time(nodes):
    trade = nodes.trade(current={"direction": 5, "offset": 2, "trade_date_time": -1})
    assert (trade.direction, trade.offset, trade.trade_date_time) == ("", "CLOSETODAY", -1)
    trade = nodes.trade(current={"trade_date_time": 1_600_000_000_000_000_000})
    assert trade.trade_date_time == 1_600_000_000_000_000_000


@pytest.mark.parametrize("key, expected", [
    ("order_id", "O9"), ("trade_id", "T1"), ("exchange_trade_id", "T1"), ("exchange_id", "SHFE"),
    ("instrument_id", "cu1801")])
def test_trade_getitem(nodes, key, expected):
    trade = nodes.trade(current={"order_id": "O9", "exchange_trade_id": "T1", "exchange_id": "SHFE",
                                 "instrument_id": "cu1801"})
    assert trade[key] == expected
    assert nodes.trade()[key] == ""


@pytest.mark.parametrize("key", ["price", "ORDER_ID", "", "volume"])
def test_trade_getitem_unknown_key(nodes, key):
    with pytest.raises(ValueError, match="^field not existed.$"):
        nodes.trade(current={})[key]


def test_order_key(nodes):
    assert nodes.order(current={"user_key": "u1", "unit_id": 3, "order_id": "17"})._key == "u1|3|17"
    assert nodes.order(current={"user_key": "u1", "unit_id": -1, "order_id": "17"})._key == "u1|-1|17"


def test_account_key_ignores_currency(nodes):
    account = nodes.account(current={"user_key": "u1", "unit_id": 0, "currency": "USD"})
    assert account._key == "u1|0|CNY"
    assert account.currency == "USD"


# --- Position -----------------------------------------------------------------------------------------------------

def test_position_b_blocks_count_only_in_totals(nodes):
    position = nodes.position(current={
        "long_a": {"volume_today": 2, "volume_his": 3, "float_profit": 1.0, "margin": 10.0},
        "long_b": {"volume_today": 1, "volume_his": 4, "float_profit": 0.5, "margin": 1.0, "close_profit": 2.0},
        "short_a": {"volume_today": 1, "float_profit": -1.0},
        "short_b": {"volume_his": 6, "float_profit": 0.25, "close_profit": 1.0}})
    assert (position.pos_long_today, position.pos_long_his) == (2, 3)
    assert (position.volume_long, position.pos_long) == (10, 10)
    assert (position.volume_short, position.pos_short) == (7, 7)
    assert position.pos == 3
    assert position.float_profit_long + position.float_profit_short == 0.0
    assert position.float_profit == 0.75
    assert position.margin == 11.0
    assert position.close_profit == 3.0


def test_position_only_b_blocks(nodes):
    position = nodes.position(current={"long_b": {"volume_today": 2}, "short_b": {"volume_his": 5}})
    assert (position.pos_long_today, position.pos_long_his, position.volume_long) == (0, 0, 2)
    assert position.pos == -3


def test_position_sums_in_block_order(nodes):
    # ((long B + long A) + short A) + short B: 1.0 is lost against 1e16 before short A cancels it; adding the
    # sides in another order (long A + short A first) would keep it.
    sides = {"long_a": {"margin": 1e16}, "long_b": {"margin": 1.0}, "short_a": {"margin": -1e16},
             "short_b": {"margin": 0.0}}
    position = nodes.position(current=sides, first=sides)
    assert position.margin == 0.0
    assert position._get_margin(False) == 0.0
    assert record_json(repr(position))["margin"] == 0.0


@pytest.mark.parametrize("block", ["long_a", "long_b", "short_a", "short_b"])
def test_position_nan_in_any_block_propagates(nodes, block):
    position = nodes.position(current={block: {"position_profit": NAN}})
    assert math.isnan(position.position_profit)
    assert record_json(repr(position))["position_profit"] == "-"


@pytest.mark.parametrize("unit, key", [(12, "U|12|SHFE.cu1801"), (0, "U|0|SHFE.cu1801"), (-3, "U|-3|SHFE.cu1801")])
def test_position_key(nodes, unit, key):
    position = nodes.position(current={"user_key": "U", "unit_id": unit, "exchange_id": "SHFE",
                                       "instrument_id": "cu1801"})
    assert position._key == key
    assert position.symbol == "SHFE.cu1801"


def test_position_symbol_of_empty_texts(nodes):
    assert nodes.position(current={}).symbol == "."
    assert nodes.position(current={}, second={})._get_symbol(True) == "."


POSITION_ALIASES = [("volume_long_today", "pos_long_today"), ("volume_long_his", "pos_long_his"),
                    ("volume_short_today", "pos_short_today"), ("volume_short_his", "pos_short_his"),
                    ("pos_long", "volume_long"), ("pos_short", "volume_short")]
ACCOUNT_ALIASES = [("ctp_balance", "balance"), ("ctp_available", "available")]


@pytest.mark.parametrize("alias, twin", POSITION_ALIASES, ids=[a for a, _ in POSITION_ALIASES])
def test_position_alias_pairs_identical(nodes, alias, twin):
    import vxsdk2
    record = {"long_a": {"volume_today": 1, "volume_his": 2}, "long_b": {"volume_today": 4},
              "short_a": {"volume_today": 8, "volume_his": 16}, "short_b": {"volume_his": 32}}
    other = {"long_a": {"volume_today": 3}, "short_a": {"volume_his": 5}}
    position = nodes.position(current=record, first=other, second=record)
    assert getattr(position, alias) == getattr(position, twin)
    for flag in (True, False):
        assert getattr(position, "_get_" + alias)(flag) == getattr(position, "_get_" + twin)(flag)
    assert getattr(vxsdk2.Position, alias).__doc__ == getattr(vxsdk2.Position, twin).__doc__


@pytest.mark.parametrize("alias, twin", ACCOUNT_ALIASES, ids=[a for a, _ in ACCOUNT_ALIASES])
def test_account_alias_pairs_identical(nodes, alias, twin):
    import vxsdk2
    account = nodes.account(current={"balance": 1.0, "available": 2.0}, first={"balance": NAN}, second=None)
    assert same(getattr(account, alias), getattr(account, twin))
    for flag in (True, False):
        assert same(getattr(account, "_get_" + alias)(flag), getattr(account, "_get_" + twin)(flag))
    assert getattr(vxsdk2.Account, alias).__doc__ != getattr(vxsdk2.Account, twin).__doc__


def test_trade_id_alias_identical(nodes):
    import vxsdk2
    for kind, cls in (("trade", vxsdk2.Trade), ("security_trade", vxsdk2.SecuritiesTrade)):
        trade = getattr(nodes, kind)(current={"exchange_trade_id": "A"}, first={"exchange_trade_id": "B"},
                                     second={"exchange_trade_id": "C"})
        assert trade.trade_id == trade.exchange_trade_id == "A"
        assert trade._get_trade_id(True) == trade._get_exchange_trade_id(True) == "C"
        assert trade._get_trade_id(False) == trade._get_exchange_trade_id(False) == "B"
        assert cls.trade_id.__doc__ != cls.exchange_trade_id.__doc__


# --- securities views ---------------------------------------------------------------------------------------------

@pytest.mark.parametrize("direction, price_type, status, names", [
    pytest.param(0, 0, 0, ("BUY", "LIMIT", "ALIVE"), id="buy-limit-alive"),
    pytest.param(1, 1, 1, ("SELL", "ANY", "FINISHED"), id="sell-any-finished"),
    pytest.param(2, 2, 5, ("SELL", "LIMIT", "Unknown ORDER_STATUS_TYPE"), id="codes-outside"),
    pytest.param(7, 4, -1, ("SELL", "LIMIT", "Unknown ORDER_STATUS_TYPE"), id="more-codes-outside"),
])
def test_security_order_names(nodes, direction, price_type, status, names):
    order = nodes.security_order(current={"direction": direction, "price_type": price_type, "status": status},
                                 first={"status": 1})
    assert (order.direction, order.price_type, order.status) == names
    assert order._get_status(False) == names[2]
    assert order._get_status(True) == "ALIVE"


@pytest.mark.parametrize("direction, balance", [(0, 1055.0), (1, 1045.0), (3, 1045.0), (2, NAN)])
def test_security_trade_balance(nodes, direction, balance):
    record = {"direction": direction, "volume": 100, "price": 10.5, "fee": 5.0}
    trade = nodes.security_trade(current=record, first=record)
    assert same(trade.balance, balance)
    assert same(trade._get_balance(False), balance)
    assert trade._get_balance(True) == 0.0


def test_security_position_symbol(nodes):
    position = nodes.security_position(current={"exchange_id": "SSE", "instrument_id": "600000"},
                                       first={"instrument_id": "600000"})
    assert position.symbol == "SSE.600000"
    assert position._get_symbol(False) == ".600000"


# --- JSON text against fixed expected texts -----------------------------------------------------------------------

REPR_CASES = [
    pytest.param("order", "first", {"order_id": "17", "direction": 1, "offset": 0, "volume_orign": 2,
                                    "limit_price": NAN, "price_type": 0, "volume_condition": 0,
                                    "time_condition": 3, "insert_date_time": 5, "status": 1, "user_id": "u",
                                    "unit_id": 3},
                 '{"order_id":"17","exchange_order_id":"","exchange_id":"","instrument_id":"","direction":"SELL",'
                 '"offset":"OPEN","volume_orign":2,"volume_left":0,"limit_price":"-","price_type":"LIMIT",'
                 '"volume_condition":"ANY","time_condition":"GFD","insert_date_time":5,"last_msg":"",'
                 '"status":"FINISHED","user_id":"u","unit_id":3}', id="order"),
    pytest.param("trade", "first", {"exchange_trade_id": "T1", "order_id": "O9", "direction": 0, "offset": 1,
                                    "price": 4000.5, "volume": 2, "trade_date_time": 7, "commission": 1.25},
                 '{"trade_id":"T1|O9","order_id":"O9","exchange_trade_id":"T1","exchange_id":"","instrument_id":"",'
                 '"direction":"BUY","offset":"CLOSE","price":4000.5,"volume":2,"trade_date_time":7,"user_id":"",'
                 '"commission":1.25}', id="trade"),
    pytest.param("account", "first", {"currency": "CNY", "balance": 100.0, "client_equity": 5.0,
                                      "risk_ratio": NAN},
                 '{"currency":"CNY","pre_balance":0.0,"balance":100.0,"available":0.0,"float_profit":0.0,'
                 '"position_profit":0.0,"close_profit":0.0,"frozen_margin":0.0,"margin":0.0,'
                 '"frozen_commission":0.0,"commission":0.0,"frozen_premium":0.0,"premium":0.0,"deposit":0.0,'
                 '"withdraw":0.0,"risk_ratio":"-","market_value":0.0}', id="account"),
    pytest.param("position", "current", {"exchange_id": "SHFE", "instrument_id": "cu1801", "last_price": NAN,
                                         "unit_id": 2, "long_a": {"volume_today": 1, "volume_frozen_his": 1},
                                         "long_b": {"volume_his": 2}},
                 '{"exchange_id":"SHFE","instrument_id":"cu1801","pos_long_his":0,"pos_long_today":1,'
                 '"pos_short_his":0,"pos_short_today":0,"volume_long_today":1,"volume_long_his":0,"volume_long":3,'
                 '"volume_long_frozen_today":0,"volume_long_frozen_his":1,"volume_long_frozen":1,'
                 '"volume_short_today":0,"volume_short_his":0,"volume_short":0,"volume_short_frozen_today":0,'
                 '"volume_short_frozen_his":0,"volume_short_frozen":0,"open_price_long":0.0,"open_price_short":0.0,'
                 '"open_cost_long":0.0,"open_cost_short":0.0,"position_price_long":0.0,"position_price_short":0.0,'
                 '"position_cost_long":0.0,"position_cost_short":0.0,"float_profit_long":0.0,'
                 '"float_profit_short":0.0,"float_profit":0.0,"position_profit_long":0.0,'
                 '"position_profit_short":0.0,"position_profit":0.0,"margin_long":0.0,"margin_short":0.0,'
                 '"margin":0.0,"market_value_long":0.0,"market_value_short":0.0,"pos":3,"pos_long":3,'
                 '"pos_short":0,"last_price":"-","unit_id":2}', id="position"),
    pytest.param("security_account", "current", {"user_id": "s1", "currency": "HKD", "available": 1.5},
                 '{"user_id":"s1","currency":"CNY","available":1.5,"available_his":0.0,"buy_frozen_balance":0.0,'
                 '"buy_frozen_fee":0.0,"buy_balance_today":0.0,"buy_fee_today":0.0,"sell_balance_today":0.0,'
                 '"sell_fee_today":0.0,"deposit":0.0,"withdraw":0.0,"drawable":0.0,"market_value":0.0,"asset":0.0,'
                 '"asset_his":0.0,"dividend_balance_today":0.0,"cost":0.0,"hold_profit":0.0,'
                 '"float_profit_today":0.0,"real_profit_today":0.0,"profit_today":0.0,"profit_rate_today":0.0}',
                 id="security-account"),
    pytest.param("security_position", "current", {"user_id": "s1", "exchange_id": "SSE", "instrument_id": "600000",
                                                  "volume": 100, "volume_his": 50, "cost_his": 9.0},
                 '{"user_id":"s1","exchange_id":"SSE","instrument_id":"600000","create_date":"","volume":100,'
                 '"last_price":0.0,"buy_volume_today":0,"buy_balance_today":0.0,"buy_fee_today":0.0,'
                 '"sell_volume_today":0,"sell_balance_today":0.0,"sell_fee_today":0.0,"shared_volume_today":0,'
                 '"devidend_balance_today":0.0,"cost":0.0,"market_value":0.0,"float_profit_today":0.0,'
                 '"real_profit_today":0.0,"profit_today":0.0,"profit_rate_today":0.0,"hold_profit":0.0,'
                 '"real_profit_total":0.0,"profit_total":0.0,"profit_rate_total":0.0}', id="security-position"),
    pytest.param("security_order", "current", {"user_id": "s1", "order_id": "S1", "direction": 5, "price_type": 1,
                                               "limit_price": NAN, "insert_date_time": 3, "status": 0},
                 '{"user_id":"s1","exchange_id":"","instrument_id":"","order_id":"S1","volume_orign":0,'
                 '"volume_left":0,"limit_price":"-","insert_date_time":3,"status_msg":"","direction":"",'
                 '"price_type":"ANY","status":"ALIVE"}', id="security-order"),
    pytest.param("security_trade", "current", {"user_id": "s1", "trade_id": "own", "exchange_trade_id": "X",
                                               "direction": 1, "volume": 3, "price": 2.5, "fee": 0.5},
                 '{"user_id":"s1","exchange_id":"","instrument_id":"","trade_id":"own","order_id":"",'
                 '"exchange_trade_id":"X","price":2.5,"volume":3,"fee":0.5,"direction":"SELL",'
                 '"trade_date_time":0}', id="security-trade"),
]


@pytest.mark.parametrize("kind, member, record, expected", REPR_CASES)
def test_repr_is_record_json_of_the_right_record(nodes, kind, member, record, expected):
    other = "first" if member == "current" else "current"
    view = getattr(nodes, kind)(**{member: record, other: {"user_id": "other"} if "user_id" in record else {}})
    assert repr(view) == expected
    assert str(view) == expected


def test_quote_repr_fixed_text(nodes):
    quote = nodes.quote(current={"datetime": 0, "last_price": NAN, "volume_multiple": 10.0, "ins_class": 2,
                                 "instrument_id": "cu1801", "exchange_id": "SHFE", "symbol": "SHFE.cu1801"},
                        first={"last_price": 1.0})
    levels = "".join(f'"ask_price{i}":0.0,"ask_volume{i}":0,"bid_price{i}":0.0,"bid_volume{i}":0,' for i in range(1, 6))
    expected = ('{"datetime":"1970-01-01 08:00:00.000000",' + levels +
                '"last_price":"-","highest":0.0,"lowest":0.0,"open":0.0,"close":0.0,"average":0.0,"volume":0,'
                '"amount":0.0,"open_interest":0,"settlement":0.0,"upper_limit":0.0,"lower_limit":0.0,'
                '"pre_open_interest":0,"pre_settlement":0.0,"pre_close":0.0,"price_tick":0.0,"price_decs":0,'
                '"volume_multiple":10.0,"max_limit_order_volume":0,"max_market_order_volume":0,'
                '"underlying_symbol":"","strike_price":0.0,"ins_class":"FUTURE","instrument_id":"cu1801",'
                '"instrument_name":"","exchange_id":"SHFE","expired":false,"expire_datetime":0.0,'
                '"delivery_year":0,"delivery_month":0,"last_exercise_datetime":0.0,"product_id":"",'
                '"margin":0.0,"commission":0.0}')
    assert repr(quote) == expected
    assert str(quote) == expected


@pytest.mark.parametrize("kind", ["quote", "order", "trade", "account", "position", "security_account",
                                  "security_position", "security_order", "security_trade"])
def test_repr_of_absent_record_is_empty_object(nodes, kind):
    assert repr(getattr(nodes, kind)()) == "{}"


def test_trading_status_reads_live_object(nodes):
    status = nodes.trading_status("SHFE.cu1801", "CONTINOUS")
    assert (status.symbol, status.trade_status) == ("SHFE.cu1801", "CONTINOUS")
