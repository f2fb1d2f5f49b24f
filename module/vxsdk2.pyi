"""

        .. currentmodule:: vxsdk2
        .. autosummary::
           :toctree: _generate
           VxApi
           VxAuth
           VxAccount
           VxLm
           VxLmStock
           VxSim
           VxCtp
           TargetPosTask
           VxMarketMaker
    
"""
from __future__ import annotations
import datetime
import typing
__all__: list[str] = ['Account', 'ArgumentTypeError', 'BacktestFinished', 'Order', 'Orders', 'Position', 'Positions', 'Quote', 'SecuritiesOrder', 'SecuritiesOrders', 'SecuritiesTrade', 'SecuritiesTrades', 'SecurityAccount', 'SecurityPosition', 'SecurityPositions', 'TargetPosTask', 'Trade', 'Trades', 'TradingStatus', 'VxAccount', 'VxApi', 'VxAuth', 'VxBacktest', 'VxBaseAccount', 'VxCtp', 'VxLm', 'VxLmStock', 'VxMarketMaker', 'VxRohon', 'VxSim', 'ta', 'tafunc', 'vxdatetime']
class Account:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get__user_key(self, arg0: bool) -> str:
        ...
    def _get_available(self, arg0: bool) -> float:
        ...
    def _get_balance(self, arg0: bool) -> float:
        ...
    def _get_client_equity(self, arg0: bool) -> float:
        ...
    def _get_close_profit(self, arg0: bool) -> float:
        ...
    def _get_commission(self, arg0: bool) -> float:
        ...
    def _get_ctp_available(self, arg0: bool) -> float:
        ...
    def _get_ctp_balance(self, arg0: bool) -> float:
        ...
    def _get_currency(self, arg0: bool) -> str:
        ...
    def _get_deposit(self, arg0: bool) -> float:
        ...
    def _get_float_profit(self, arg0: bool) -> float:
        ...
    def _get_frozen_commission(self, arg0: bool) -> float:
        ...
    def _get_frozen_margin(self, arg0: bool) -> float:
        ...
    def _get_frozen_premium(self, arg0: bool) -> float:
        ...
    def _get_investor_id(self, arg0: bool) -> str:
        ...
    def _get_margin(self, arg0: bool) -> float:
        ...
    def _get_market_value(self, arg0: bool) -> float:
        ...
    def _get_position_profit(self, arg0: bool) -> float:
        ...
    def _get_pre_balance(self, arg0: bool) -> float:
        ...
    def _get_premium(self, arg0: bool) -> float:
        ...
    def _get_risk_ratio(self, arg0: bool) -> float:
        ...
    def _get_withdraw(self, arg0: bool) -> float:
        ...
    @property
    def _key(self) -> str:
        """
        账户对象在 VxSdk2 内部的唯一索引
        """
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
    @property
    def available(self) -> float:
        """
        可用资金（可用资金 = 账户权益 - 冻结保证金 - 保证金 - 冻结权利金 - 冻结手续费 - 期权市值）.
        """
    @property
    def balance(self) -> float:
        """
        账户权益.
        """
    @property
    def client_equity(self) -> float:
        """
        客户权益.
        """
    @property
    def close_profit(self) -> float:
        """
        本交易日内平仓盈亏.
        """
    @property
    def commission(self) -> float:
        """
        本交易日内交纳的手续费.
        """
    @property
    def ctp_available(self) -> float:
        """
        期货公司返回的available.
        """
    @property
    def ctp_balance(self) -> float:
        """
        期货公司返回的balance.
        """
    @property
    def currency(self) -> str:
        """
        币种.
        """
    @property
    def deposit(self) -> float:
        """
        入金金额.
        """
    @property
    def float_profit(self) -> float:
        """
        浮动盈亏.
        """
    @property
    def frozen_commission(self) -> float:
        """
        冻结手续费.
        """
    @property
    def frozen_margin(self) -> float:
        """
        冻结保证金.
        """
    @property
    def frozen_premium(self) -> float:
        """
        冻结权利金.
        """
    @property
    def investor_id(self) -> str:
        """
        投资者帐号.
        """
    @property
    def margin(self) -> float:
        """
        保证金占用.
        """
    @property
    def market_value(self) -> float:
        """
        期权市值.
        """
    @property
    def position_profit(self) -> float:
        """
        持仓盈亏.
        """
    @property
    def pre_balance(self) -> float:
        """
        昨日账户权益(不包含期权).
        """
    @property
    def premium(self) -> float:
        """
        权利金.
        """
    @property
    def risk_ratio(self) -> float:
        """
        风险度.
        """
    @property
    def withdraw(self) -> float:
        """
        出金金额.
        """
class ArgumentTypeError(TypeError, RuntimeError):
    """
    参数类型错误: 下单或撤单的参数类型不对. 既是 TypeError 也是 RuntimeError, 两者都能捕获它.
    """
class BacktestFinished(Exception):
    pass
class Order:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get__user_key(self, arg0: bool) -> str:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_exchange_order_id(self, arg0: bool) -> str:
        ...
    def _get_insert_date_time(self, arg0: bool) -> int:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_investor_id(self, arg0: bool) -> str:
        ...
    def _get_last_msg(self, arg0: bool) -> str:
        ...
    def _get_limit_price(self, arg0: bool) -> float:
        ...
    def _get_order_id(self, arg0: bool) -> str:
        ...
    def _get_status(self, arg0: bool) -> str:
        ...
    def _get_unit_id(self, arg0: bool) -> int:
        ...
    def _get_volume_left(self, arg0: bool) -> int:
        ...
    def _get_volume_orign(self, arg0: bool) -> int:
        ...
    @property
    def _key(self) -> str:
        """
        委托单在 VxSdk2 内部的唯一索引
        """
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户.
        """
    @property
    def direction(self) -> str:
        """
        下单方向, BUY=买, SELL=卖.
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所.
        """
    @property
    def exchange_order_id(self) -> str:
        """
        交易所单号.
        """
    @property
    def insert_date_time(self) -> int:
        """
        下单时间.
        """
    @property
    def instrument_id(self) -> str:
        """
        委托合约代码.
        """
    @property
    def investor_id(self) -> str:
        """
        投资者帐号.
        """
    @property
    def is_dead(self) -> bool:
        """
        委托单是否确定已死亡（以后一定不会再产生成交）(注意，False 不代表委托单还存活，有可能交易所回来的信息还在路上或者丢掉了)
        """
    @property
    def is_error(self) -> bool:
        """
        委托单是否确定是错单（即下单失败，一定不会有成交）(注意，返回 False 不代表确定不是错单，有可能交易所回来的信息还在路上或者丢掉了)
        """
    @property
    def is_online(self) -> bool:
        """
        委托单是否确定已报入交易所并等待成交 (注意，返回 False 不代表确定未报入交易所，有可能交易所回来的信息还在路上或者丢掉了)
        """
    @property
    def last_msg(self) -> str:
        """
        委托单状态信息.
        """
    @property
    def limit_price(self) -> float:
        """
        委托价格.
        """
    @property
    def offset(self) -> str:
        """
        开平标志, OPEN=开仓, CLOSE=平仓, CLOSETODAY=平今.
        """
    @property
    def order_id(self) -> str:
        """
        委托单ID, 对于一个用户的所有委托单，这个ID都是不重复的, 不同柜台的委托单号规则:
        
                * :py:class:`~vxsdk2.VxSim` : 委托单号为自增长序列, 如 "0"、"1"
        
                * :py:class:`~vxsdk2.VxLm` : Lumo模拟柜台, **当前连接 session_id + 自增长序列 + 交易单元编号**, 以 "." 连接
        
                * :py:class:`~vxsdk2.VxAccount` : 中继实盘同Lumo模拟柜台 :py:class:`~vxsdk2.VxLm`
        
                * :py:class:`~vxsdk2.VxCtp` : 直连 CTP 柜台, **报单引用类型 + 连接 session_id + CTP 前置编号**, 以 "|" 连接
        
                * :py:class:`~vxsdk2.VxRohon` : 融航资管柜台同直连 CTP 柜台 :py:class:`~vxsdk2.VxCtp`
        """
    @property
    def price_type(self) -> str:
        """
        价格类型, ANY=市价, LIMIT=限价.
        """
    @property
    def status(self) -> str:
        ...
    @property
    def time_condition(self) -> str:
        """
        时间条件, IOC=立即完成，否则撤销, GFS=本节有效, GFD=当日有效, GTC=撤销前有效, GFA=集合竞价有效.
        """
    @property
    def unit_id(self) -> int:
        """
        交易单元.
        """
    @property
    def volume_condition(self) -> str:
        """
        手数条件, ANY=任何数量, MIN=最小数量, ALL=全部数量.
        """
    @property
    def volume_left(self) -> int:
        """
        未成交手数.
        """
    @property
    def volume_orign(self) -> int:
        """
        总报单手数.
        """
class Orders:
    def __bool__(self) -> bool:
        """
        Check whether the map is nonempty
        """
    @typing.overload
    def __contains__(self, arg0: str) -> bool:
        ...
    @typing.overload
    def __contains__(self, arg0: typing.Any) -> bool:
        ...
    def __getitem__(self, arg0: str) -> Order:
        ...
    def __init__(self) -> None:
        ...
    def __iter__(self) -> typing.Iterator[str]:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        """
        Return the canonical string representation of this map.
        """
    def __str__(self) -> str:
        ...
    def items(self) -> typing.ItemsView[str, Order]:
        ...
    @typing.overload
    def keys(self) -> typing.KeysView[str]:
        ...
    @typing.overload
    def keys(self) -> list[str]:
        ...
    @typing.overload
    def values(self) -> typing.ValuesView[Order]:
        ...
    @typing.overload
    def values(self) -> list:
        ...
    @property
    def _keys(self) -> list:
        ...
    @property
    def _unit_id(self) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
class Position:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get__user_key(self, arg0: bool) -> str:
        ...
    def _get_close_profit(self, arg0: bool) -> float:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_float_profit(self, arg0: bool) -> float:
        ...
    def _get_float_profit_long(self, arg0: bool) -> float:
        ...
    def _get_float_profit_short(self, arg0: bool) -> float:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_investor_id(self, arg0: bool) -> str:
        ...
    def _get_margin(self, arg0: bool) -> float:
        ...
    def _get_margin_long(self, arg0: bool) -> float:
        ...
    def _get_margin_short(self, arg0: bool) -> float:
        ...
    def _get_market_value_long(self, arg0: bool) -> float:
        ...
    def _get_market_value_short(self, arg0: bool) -> float:
        ...
    def _get_open_cost_long(self, arg0: bool) -> float:
        ...
    def _get_open_cost_short(self, arg0: bool) -> float:
        ...
    def _get_open_price_long(self, arg0: bool) -> float:
        ...
    def _get_open_price_short(self, arg0: bool) -> float:
        ...
    def _get_pos(self, arg0: bool) -> int:
        ...
    def _get_pos_long(self, arg0: bool) -> int:
        ...
    def _get_pos_long_his(self, arg0: bool) -> int:
        ...
    def _get_pos_long_today(self, arg0: bool) -> int:
        ...
    def _get_pos_short(self, arg0: bool) -> int:
        ...
    def _get_pos_short_his(self, arg0: bool) -> int:
        ...
    def _get_pos_short_today(self, arg0: bool) -> int:
        ...
    def _get_position_cost_long(self, arg0: bool) -> float:
        ...
    def _get_position_cost_short(self, arg0: bool) -> float:
        ...
    def _get_position_price_long(self, arg0: bool) -> float:
        ...
    def _get_position_price_short(self, arg0: bool) -> float:
        ...
    def _get_position_profit(self, arg0: bool) -> float:
        ...
    def _get_position_profit_long(self, arg0: bool) -> float:
        ...
    def _get_position_profit_short(self, arg0: bool) -> float:
        ...
    def _get_symbol(self, arg0: bool) -> str:
        ...
    def _get_unit_id(self, arg0: bool) -> int:
        ...
    def _get_volume_long(self, arg0: bool) -> int:
        ...
    def _get_volume_long_frozen_his(self, arg0: bool) -> int:
        ...
    def _get_volume_long_frozen_today(self, arg0: bool) -> int:
        ...
    def _get_volume_long_his(self, arg0: bool) -> int:
        ...
    def _get_volume_long_today(self, arg0: bool) -> int:
        ...
    def _get_volume_long_yd(self, arg0: bool) -> int:
        ...
    def _get_volume_short(self, arg0: bool) -> int:
        ...
    def _get_volume_short_frozen_his(self, arg0: bool) -> int:
        ...
    def _get_volume_short_frozen_today(self, arg0: bool) -> int:
        ...
    def _get_volume_short_his(self, arg0: bool) -> int:
        ...
    def _get_volume_short_today(self, arg0: bool) -> int:
        ...
    def _get_volume_short_yd(self, arg0: bool) -> int:
        ...
    @property
    def _key(self) -> str:
        """
        持仓对象在 VxSdk2 内部的唯一索引
        """
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
    @property
    def close_profit(self) -> float:
        """
        平仓盈亏.
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所.
        """
    @property
    def float_profit(self) -> float:
        """
        浮动盈亏.
        """
    @property
    def float_profit_long(self) -> float:
        """
        多头浮动盈亏.
        """
    @property
    def float_profit_short(self) -> float:
        """
        空头浮动盈亏.
        """
    @property
    def instrument_id(self) -> str:
        """
        合约代码.
        """
    @property
    def investor_id(self) -> str:
        """
        投资者帐号.
        """
    @property
    def margin(self) -> float:
        """
        占用保证金.
        """
    @property
    def margin_long(self) -> float:
        """
        多头占用保证金.
        """
    @property
    def margin_short(self) -> float:
        """
        空头占用保证金.
        """
    @property
    def market_value_long(self) -> float:
        """
        期权权利方市值.
        """
    @property
    def market_value_short(self) -> float:
        """
        期权义务方市值.
        """
    @property
    def open_cost_long(self) -> float:
        """
        多头开仓成本.
        """
    @property
    def open_cost_short(self) -> float:
        """
        空头开仓成本.
        """
    @property
    def open_price_long(self) -> float:
        """
        多头开仓均价.
        """
    @property
    def open_price_short(self) -> float:
        """
        空头开仓均价.
        """
    @property
    def pos(self) -> int:
        """
        净持仓手数.
        """
    @property
    def pos_long(self) -> int:
        """
        多头手数.
        """
    @property
    def pos_long_his(self) -> int:
        """
        多头老仓手数.
        """
    @property
    def pos_long_today(self) -> int:
        """
        多头今仓手数.
        """
    @property
    def pos_short(self) -> int:
        """
        空头手数.
        """
    @property
    def pos_short_his(self) -> int:
        """
        空头老仓手数.
        """
    @property
    def pos_short_today(self) -> int:
        """
        空头今仓手数.
        """
    @property
    def position_cost_long(self) -> float:
        """
        多头持仓成本.
        """
    @property
    def position_cost_short(self) -> float:
        """
        空头持仓成本.
        """
    @property
    def position_price_long(self) -> float:
        """
        多头持仓均价.
        """
    @property
    def position_price_short(self) -> float:
        """
        空头持仓均价.
        """
    @property
    def position_profit(self) -> float:
        """
        持仓盈亏 （持仓盈亏: 相对于上一交易日结算价的盈亏），期权持仓盈亏为 0.
        """
    @property
    def position_profit_long(self) -> float:
        """
        多头持仓盈亏.
        """
    @property
    def position_profit_short(self) -> float:
        """
        空头持仓盈亏.
        """
    @property
    def symbol(self) -> str:
        """
        合约代码.
        """
    @property
    def unit_id(self) -> int:
        """
        交易单元.
        """
    @property
    def volume_long(self) -> int:
        """
        多头手数.
        """
    @property
    def volume_long_frozen_his(self) -> int:
        """
        多头老仓冻结.
        """
    @property
    def volume_long_frozen_today(self) -> int:
        """
        多头今仓冻结.
        """
    @property
    def volume_long_his(self) -> int:
        """
        多头老仓手数.
        """
    @property
    def volume_long_today(self) -> int:
        """
        多头今仓手数.
        """
    @property
    def volume_long_yd(self) -> int:
        """
        昨多仓手数.
        """
    @property
    def volume_short(self) -> int:
        """
        空头手数.
        """
    @property
    def volume_short_frozen_his(self) -> int:
        """
        空头老仓冻结.
        """
    @property
    def volume_short_frozen_today(self) -> int:
        """
        空头今仓冻结.
        """
    @property
    def volume_short_his(self) -> int:
        """
        空头老仓手数.
        """
    @property
    def volume_short_today(self) -> int:
        """
        空头今仓手数.
        """
    @property
    def volume_short_yd(self) -> int:
        """
        昨空仓手数.
        """
class Positions:
    def __bool__(self) -> bool:
        """
        Check whether the map is nonempty
        """
    @typing.overload
    def __contains__(self, arg0: str) -> bool:
        ...
    @typing.overload
    def __contains__(self, arg0: typing.Any) -> bool:
        ...
    def __getitem__(self, arg0: str) -> Position:
        ...
    def __init__(self) -> None:
        ...
    def __iter__(self) -> typing.Iterator[str]:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        """
        Return the canonical string representation of this map.
        """
    def __str__(self) -> str:
        ...
    def items(self) -> typing.ItemsView[str, Position]:
        ...
    @typing.overload
    def keys(self) -> typing.KeysView[str]:
        ...
    @typing.overload
    def keys(self) -> list[str]:
        ...
    @typing.overload
    def values(self) -> typing.ValuesView[Position]:
        ...
    @typing.overload
    def values(self) -> list:
        ...
    @property
    def _keys(self) -> list:
        ...
    @property
    def _unit_id(self) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
class Quote:
    def __repr__(self) -> str:
        ...
    def _get_amount(self, arg0: bool) -> float:
        ...
    def _get_ask_price1(self, arg0: bool) -> float:
        ...
    def _get_ask_price2(self, arg0: bool) -> float:
        ...
    def _get_ask_price3(self, arg0: bool) -> float:
        ...
    def _get_ask_price4(self, arg0: bool) -> float:
        ...
    def _get_ask_price5(self, arg0: bool) -> float:
        ...
    def _get_ask_volume1(self, arg0: bool) -> int:
        ...
    def _get_ask_volume2(self, arg0: bool) -> int:
        ...
    def _get_ask_volume3(self, arg0: bool) -> int:
        ...
    def _get_ask_volume4(self, arg0: bool) -> int:
        ...
    def _get_ask_volume5(self, arg0: bool) -> int:
        ...
    def _get_average(self, arg0: bool) -> float:
        ...
    def _get_bid_price1(self, arg0: bool) -> float:
        ...
    def _get_bid_price2(self, arg0: bool) -> float:
        ...
    def _get_bid_price3(self, arg0: bool) -> float:
        ...
    def _get_bid_price4(self, arg0: bool) -> float:
        ...
    def _get_bid_price5(self, arg0: bool) -> float:
        ...
    def _get_bid_volume1(self, arg0: bool) -> int:
        ...
    def _get_bid_volume2(self, arg0: bool) -> int:
        ...
    def _get_bid_volume3(self, arg0: bool) -> int:
        ...
    def _get_bid_volume4(self, arg0: bool) -> int:
        ...
    def _get_bid_volume5(self, arg0: bool) -> int:
        ...
    def _get_close(self, arg0: bool) -> float:
        ...
    def _get_commission(self, arg0: bool) -> float:
        ...
    def _get_datetime(self, arg0: bool) -> str:
        ...
    def _get_delivery_month(self, arg0: bool) -> int:
        ...
    def _get_delivery_year(self, arg0: bool) -> int:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_expired(self, arg0: bool) -> bool:
        ...
    def _get_highest(self, arg0: bool) -> float:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_instrument_name(self, arg0: bool) -> str:
        ...
    def _get_last_price(self, arg0: bool) -> float:
        ...
    def _get_lower_limit(self, arg0: bool) -> float:
        ...
    def _get_lowest(self, arg0: bool) -> float:
        ...
    def _get_margin(self, arg0: bool) -> float:
        ...
    def _get_max_limit_order_volume(self, arg0: bool) -> int:
        ...
    def _get_max_market_order_volume(self, arg0: bool) -> int:
        ...
    def _get_open(self, arg0: bool) -> float:
        ...
    def _get_open_interest(self, arg0: bool) -> int:
        ...
    def _get_pre_close(self, arg0: bool) -> float:
        ...
    def _get_pre_open_interest(self, arg0: bool) -> int:
        ...
    def _get_pre_settlement(self, arg0: bool) -> float:
        ...
    def _get_price_decs(self, arg0: bool) -> int:
        ...
    def _get_price_tick(self, arg0: bool) -> float:
        ...
    def _get_product_id(self, arg0: bool) -> str:
        ...
    def _get_settlement(self, arg0: bool) -> float:
        ...
    def _get_strike_price(self, arg0: bool) -> float:
        ...
    def _get_symbol(self, arg0: bool) -> str:
        ...
    def _get_underlying_symbol(self, arg0: bool) -> str:
        ...
    def _get_upper_limit(self, arg0: bool) -> float:
        ...
    def _get_volume(self, arg0: bool) -> int:
        ...
    def _get_volume_multiple(self, arg0: bool) -> float:
        ...
    @property
    def _key(self) -> str:
        """
        行情对象在 VxSdk2 内部的唯一索引
        """
    @property
    def amount(self) -> float:
        """
        成交额.
        """
    @property
    def ask_price1(self) -> float:
        """
        卖一价.
        """
    @property
    def ask_price2(self) -> float:
        """
        卖二价.
        """
    @property
    def ask_price3(self) -> float:
        """
        卖三价.
        """
    @property
    def ask_price4(self) -> float:
        """
        卖四价.
        """
    @property
    def ask_price5(self) -> float:
        """
        卖五价.
        """
    @property
    def ask_volume1(self) -> int:
        """
        卖一量.
        """
    @property
    def ask_volume2(self) -> int:
        """
        卖二量.
        """
    @property
    def ask_volume3(self) -> int:
        """
        卖三量.
        """
    @property
    def ask_volume4(self) -> int:
        """
        卖四量.
        """
    @property
    def ask_volume5(self) -> int:
        """
        卖五量.
        """
    @property
    def average(self) -> float:
        """
        当日均价.
        """
    @property
    def bid_price1(self) -> float:
        """
        买一价.
        """
    @property
    def bid_price2(self) -> float:
        """
        买二价.
        """
    @property
    def bid_price3(self) -> float:
        """
        买三价.
        """
    @property
    def bid_price4(self) -> float:
        """
        买四价.
        """
    @property
    def bid_price5(self) -> float:
        """
        买五价.
        """
    @property
    def bid_volume1(self) -> int:
        """
        买一量.
        """
    @property
    def bid_volume2(self) -> int:
        """
        买二量.
        """
    @property
    def bid_volume3(self) -> int:
        """
        买三量.
        """
    @property
    def bid_volume4(self) -> int:
        """
        买四量.
        """
    @property
    def bid_volume5(self) -> int:
        """
        买五量.
        """
    @property
    def close(self) -> float:
        """
        当日收盘价.
        """
    @property
    def commission(self) -> float:
        """
        预估单手手续费.
        """
    @property
    def datetime(self) -> str:
        ...
    @property
    def delivery_month(self) -> int:
        """
        期货交割日月份，只对期货品种有效.
        """
    @property
    def delivery_year(self) -> int:
        """
        期货交割日年份，只对期货品种有效.
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所代码.
        """
    @property
    def exercise_type(self) -> str:
        ...
    @property
    def expire_datetime(self) -> float:
        """
        最后交易时间.
        """
    @property
    def expired(self) -> bool:
        """
        合约是否已下市.
        """
    @property
    def highest(self) -> float:
        """
        当日最高价.
        """
    @property
    def ins_class(self) -> str:
        ...
    @property
    def instrument_id(self) -> str:
        """
        合约代码.
        """
    @property
    def instrument_name(self) -> str:
        """
        合约中文名.
        """
    @property
    def last_exercise_datetime(self) -> float:
        ...
    @property
    def last_price(self) -> float:
        """
        最新价.
        """
    @property
    def lower_limit(self) -> float:
        """
        跌停价.
        """
    @property
    def lowest(self) -> float:
        """
        当日最低价.
        """
    @property
    def margin(self) -> float:
        """
        预估单手保证金.
        """
    @property
    def max_limit_order_volume(self) -> int:
        """
        最大限价单手数.
        """
    @property
    def max_market_order_volume(self) -> int:
        """
        最大市价单手数.
        """
    @property
    def open(self) -> float:
        """
        当日开盘价.
        """
    @property
    def open_interest(self) -> int:
        """
        持仓量.
        """
    @property
    def option_class(self) -> str:
        ...
    @property
    def pre_close(self) -> float:
        """
        昨收盘价.
        """
    @property
    def pre_open_interest(self) -> int:
        """
        昨持仓量.
        """
    @property
    def pre_settlement(self) -> float:
        """
        昨结算价.
        """
    @property
    def price_decs(self) -> int:
        """
        合约价格小数位数.
        """
    @property
    def price_tick(self) -> float:
        """
        合约价格变动单位.
        """
    @property
    def product_id(self) -> str:
        """
        品种代码.
        """
    @property
    def settlement(self) -> float:
        """
        结算价.
        """
    @property
    def strike_price(self) -> float:
        """
        行权价.
        """
    @property
    def symbol(self) -> str:
        """
        合约代码.
        """
    @property
    def trading_time(self) -> dict:
        ...
    @property
    def underlying_symbol(self) -> str:
        """
        主力合约.
        """
    @property
    def upper_limit(self) -> float:
        """
        涨停价.
        """
    @property
    def volume(self) -> int:
        """
        成交量.
        """
    @property
    def volume_multiple(self) -> float:
        """
        合约乘数.
        """
class SecuritiesOrder:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_insert_date_time(self, arg0: bool) -> int:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_limit_price(self, arg0: bool) -> float:
        ...
    def _get_order_id(self, arg0: bool) -> str:
        ...
    def _get_status(self, arg0: bool) -> str:
        ...
    def _get_status_msg(self, arg0: bool) -> str:
        ...
    def _get_user_id(self, arg0: bool) -> str:
        ...
    def _get_volume_left(self, arg0: bool) -> int:
        ...
    def _get_volume_orign(self, arg0: bool) -> int:
        ...
    @property
    def direction(self) -> str:
        """
        下单方向, BUY=买, SELL=卖.
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所
        """
    @property
    def insert_date_time(self) -> int:
        """
        下单时间.
        """
    @property
    def instrument_id(self) -> str:
        """
        证券代码
        """
    @property
    def limit_price(self) -> float:
        """
        委托价格.
        """
    @property
    def order_id(self) -> str:
        """
        委托单号
        """
    @property
    def price_type(self) -> str:
        """
        价格类型, ANY=市价, LIMIT=限价.
        """
    @property
    def status(self) -> str:
        ...
    @property
    def status_msg(self) -> str:
        """
        委托单状态信息.
        """
    @property
    def user_id(self) -> str:
        """
        资金账户
        """
    @property
    def volume_left(self) -> int:
        """
        未成交手数.
        """
    @property
    def volume_orign(self) -> int:
        """
        委托手数.
        """
class SecuritiesOrders:
    def __bool__(self) -> bool:
        """
        Check whether the map is nonempty
        """
    @typing.overload
    def __contains__(self, arg0: str) -> bool:
        ...
    @typing.overload
    def __contains__(self, arg0: typing.Any) -> bool:
        ...
    def __getitem__(self, arg0: str) -> SecuritiesOrder:
        ...
    def __init__(self) -> None:
        ...
    def __iter__(self) -> typing.Iterator[str]:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        """
        Return the canonical string representation of this map.
        """
    def __str__(self) -> str:
        ...
    def items(self) -> typing.ItemsView[str, SecuritiesOrder]:
        ...
    @typing.overload
    def keys(self) -> typing.KeysView[str]:
        ...
    @typing.overload
    def keys(self) -> list[str]:
        ...
    @typing.overload
    def values(self) -> typing.ValuesView[SecuritiesOrder]:
        ...
    @typing.overload
    def values(self) -> list:
        ...
    @property
    def _keys(self) -> list:
        ...
    @property
    def _unit_id(self) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
class SecuritiesTrade:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get_balance(self, arg0: bool) -> float:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_exchange_trade_id(self, arg0: bool) -> str:
        ...
    def _get_fee(self, arg0: bool) -> float:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_order_id(self, arg0: bool) -> str:
        ...
    def _get_price(self, arg0: bool) -> float:
        ...
    def _get_trade_id(self, arg0: bool) -> str:
        ...
    def _get_user_id(self, arg0: bool) -> str:
        ...
    def _get_volume(self, arg0: bool) -> int:
        ...
    @property
    def balance(self) -> float:
        """
        成交发生金额
        """
    @property
    def direction(self) -> str:
        """
        下单方向, BUY=买, SELL=卖.
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所
        """
    @property
    def exchange_trade_id(self) -> str:
        """
        交易所成交编号
        """
    @property
    def fee(self) -> float:
        """
        成交手续费
        """
    @property
    def instrument_id(self) -> str:
        """
        证券代码
        """
    @property
    def order_id(self) -> str:
        """
        委托单号, 对应委托单的 order_id
        """
    @property
    def price(self) -> float:
        """
        成交价格
        """
    @property
    def trade_date_time(self) -> int:
        """
        成交时间，自unix epoch(1970-01-01 00:00:00 GMT)以来的纳秒数.
        """
    @property
    def trade_id(self) -> str:
        """
        成交合同编号
        """
    @property
    def user_id(self) -> str:
        """
        资金账户
        """
    @property
    def volume(self) -> int:
        """
        成交手数
        """
class SecuritiesTrades:
    def __bool__(self) -> bool:
        """
        Check whether the map is nonempty
        """
    @typing.overload
    def __contains__(self, arg0: str) -> bool:
        ...
    @typing.overload
    def __contains__(self, arg0: typing.Any) -> bool:
        ...
    def __getitem__(self, arg0: str) -> SecuritiesTrade:
        ...
    def __init__(self) -> None:
        ...
    def __iter__(self) -> typing.Iterator[str]:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        """
        Return the canonical string representation of this map.
        """
    def __str__(self) -> str:
        ...
    def items(self) -> typing.ItemsView[str, SecuritiesTrade]:
        ...
    @typing.overload
    def keys(self) -> typing.KeysView[str]:
        ...
    @typing.overload
    def keys(self) -> list[str]:
        ...
    @typing.overload
    def values(self) -> typing.ValuesView[SecuritiesTrade]:
        ...
    @typing.overload
    def values(self) -> list:
        ...
    @property
    def _keys(self) -> list:
        ...
    @property
    def _unit_id(self) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
class SecurityAccount:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get_asset(self, arg0: bool) -> float:
        ...
    def _get_asset_his(self, arg0: bool) -> float:
        ...
    def _get_available(self, arg0: bool) -> float:
        ...
    def _get_available_his(self, arg0: bool) -> float:
        ...
    def _get_buy_balance_today(self, arg0: bool) -> float:
        ...
    def _get_buy_fee_today(self, arg0: bool) -> float:
        ...
    def _get_buy_frozen_balance(self, arg0: bool) -> float:
        ...
    def _get_buy_frozen_fee(self, arg0: bool) -> float:
        ...
    def _get_cost(self, arg0: bool) -> float:
        ...
    def _get_currency(self, arg0: bool) -> str:
        ...
    def _get_deposit(self, arg0: bool) -> float:
        ...
    def _get_dividend_balance_today(self, arg0: bool) -> float:
        ...
    def _get_drawable(self, arg0: bool) -> float:
        ...
    def _get_float_profit_today(self, arg0: bool) -> float:
        ...
    def _get_hold_profit(self, arg0: bool) -> float:
        ...
    def _get_market_value(self, arg0: bool) -> float:
        ...
    def _get_profit_rate_today(self, arg0: bool) -> float:
        ...
    def _get_profit_today(self, arg0: bool) -> float:
        ...
    def _get_real_profit_today(self, arg0: bool) -> float:
        ...
    def _get_sell_balance_today(self, arg0: bool) -> float:
        ...
    def _get_sell_fee_today(self, arg0: bool) -> float:
        ...
    def _get_user_id(self, arg0: bool) -> str:
        ...
    def _get_withdraw(self, arg0: bool) -> float:
        ...
    @property
    def asset(self) -> float:
        """
        总资产
        """
    @property
    def asset_his(self) -> float:
        """
        期初资产
        """
    @property
    def available(self) -> float:
        """
        可用金额
        """
    @property
    def available_his(self) -> float:
        """
        期初可用
        """
    @property
    def buy_balance_today(self) -> float:
        """
        当日买入占用资金
        """
    @property
    def buy_fee_today(self) -> float:
        """
        当日买入费用
        """
    @property
    def buy_frozen_balance(self) -> float:
        """
        委托买入冻结金额
        """
    @property
    def buy_frozen_fee(self) -> float:
        """
        委托买入冻结费用
        """
    @property
    def cost(self) -> float:
        """
        当前买入成本
        """
    @property
    def currency(self) -> str:
        """
        币种
        """
    @property
    def deposit(self) -> float:
        """
        当日入今
        """
    @property
    def dividend_balance_today(self) -> float:
        """
        当日分红金额
        """
    @property
    def drawable(self) -> float:
        """
        可取资金
        """
    @property
    def float_profit_today(self) -> float:
        """
        当日浮动盈亏
        """
    @property
    def hold_profit(self) -> float:
        """
        持仓盈亏
        """
    @property
    def market_value(self) -> float:
        """
        持仓市值
        """
    @property
    def profit_rate_today(self) -> float:
        """
        当日收益率
        """
    @property
    def profit_today(self) -> float:
        """
        当日盈亏
        """
    @property
    def real_profit_today(self) -> float:
        """
        当日实现盈亏
        """
    @property
    def sell_balance_today(self) -> float:
        """
        当日卖出释放资金
        """
    @property
    def sell_fee_today(self) -> float:
        """
        当日卖出交易费用金额
        """
    @property
    def user_id(self) -> str:
        """
        资金账号.
        """
    @property
    def withdraw(self) -> float:
        """
        当日出金
        """
class SecurityPosition:
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get_buy_balance_his(self, arg0: bool) -> float:
        ...
    def _get_buy_balance_today(self, arg0: bool) -> float:
        ...
    def _get_buy_fee_his(self, arg0: bool) -> float:
        ...
    def _get_buy_fee_today(self, arg0: bool) -> float:
        ...
    def _get_buy_volume_his(self, arg0: bool) -> int:
        ...
    def _get_buy_volume_today(self, arg0: bool) -> int:
        ...
    def _get_cost(self, arg0: bool) -> float:
        ...
    def _get_cost_his(self, arg0: bool) -> float:
        ...
    def _get_create_date(self, arg0: bool) -> str:
        ...
    def _get_devidend_balance_today(self, arg0: bool) -> float:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_float_profit_today(self, arg0: bool) -> float:
        ...
    def _get_hold_profit(self, arg0: bool) -> float:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_last_price(self, arg0: bool) -> float:
        ...
    def _get_market_value(self, arg0: bool) -> float:
        ...
    def _get_market_value_his(self, arg0: bool) -> float:
        ...
    def _get_profit_rate_today(self, arg0: bool) -> float:
        ...
    def _get_profit_rate_total(self, arg0: bool) -> float:
        ...
    def _get_profit_today(self, arg0: bool) -> float:
        ...
    def _get_profit_total(self, arg0: bool) -> float:
        ...
    def _get_real_profit_today(self, arg0: bool) -> float:
        ...
    def _get_real_profit_total(self, arg0: bool) -> float:
        ...
    def _get_real_profit_total_his(self, arg0: bool) -> float:
        ...
    def _get_sell_balance_his(self, arg0: bool) -> float:
        ...
    def _get_sell_balance_today(self, arg0: bool) -> float:
        ...
    def _get_sell_fee_his(self, arg0: bool) -> float:
        ...
    def _get_sell_fee_today(self, arg0: bool) -> float:
        ...
    def _get_sell_volume_his(self, arg0: bool) -> int:
        ...
    def _get_sell_volume_today(self, arg0: bool) -> int:
        ...
    def _get_shared_volume_today(self, arg0: bool) -> int:
        ...
    def _get_symbol(self, arg0: bool) -> str:
        ...
    def _get_user_id(self, arg0: bool) -> str:
        ...
    def _get_volume(self, arg0: bool) -> int:
        ...
    def _get_volume_his(self, arg0: bool) -> int:
        ...
    @property
    def buy_balance_his(self) -> float:
        """
        前买金额
        """
    @property
    def buy_balance_today(self) -> float:
        """
        今买金额
        """
    @property
    def buy_fee_his(self) -> float:
        """
        前买费用
        """
    @property
    def buy_fee_today(self) -> float:
        """
        今买费用
        """
    @property
    def buy_volume_his(self) -> int:
        """
        前买数量
        """
    @property
    def buy_volume_today(self) -> int:
        """
        今买数量
        """
    @property
    def cost(self) -> float:
        """
        当前成本
        """
    @property
    def cost_his(self) -> float:
        """
        前买入成本
        """
    @property
    def create_date(self) -> str:
        """
        建仓日期
        """
    @property
    def devidend_balance_today(self) -> float:
        """
        今红利金额
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所代码
        """
    @property
    def float_profit_today(self) -> float:
        """
        当日浮动盈亏
        """
    @property
    def hold_profit(self) -> float:
        """
        持仓盈亏
        """
    @property
    def instrument_id(self) -> str:
        """
        证券代码
        """
    @property
    def last_price(self) -> float:
        """
        最新价
        """
    @property
    def market_value(self) -> float:
        """
        持仓市值
        """
    @property
    def market_value_his(self) -> float:
        """
        期初市值
        """
    @property
    def profit_rate_today(self) -> float:
        """
        当日收益率
        """
    @property
    def profit_rate_total(self) -> float:
        """
        累计收益率
        """
    @property
    def profit_today(self) -> float:
        """
        当日盈亏
        """
    @property
    def profit_total(self) -> float:
        """
        总盈亏
        """
    @property
    def real_profit_today(self) -> float:
        """
        当日实现盈亏
        """
    @property
    def real_profit_total(self) -> float:
        """
        累计实现盈亏
        """
    @property
    def real_profit_total_his(self) -> float:
        """
        期初累计实现盈亏
        """
    @property
    def sell_balance_his(self) -> float:
        """
        前卖金额
        """
    @property
    def sell_balance_today(self) -> float:
        """
        今卖金额
        """
    @property
    def sell_fee_his(self) -> float:
        """
        前卖费用
        """
    @property
    def sell_fee_today(self) -> float:
        """
        今卖费用
        """
    @property
    def sell_volume_his(self) -> int:
        """
        前卖数量
        """
    @property
    def sell_volume_today(self) -> int:
        """
        今卖数量
        """
    @property
    def shared_volume_today(self) -> int:
        """
        今送股数量
        """
    @property
    def symbol(self) -> str:
        """
        证券代码
        """
    @property
    def user_id(self) -> str:
        """
        资金账号.
        """
    @property
    def volume(self) -> int:
        """
        当前数量
        """
    @property
    def volume_his(self) -> int:
        """
        期初持仓数量
        """
class SecurityPositions:
    def __bool__(self) -> bool:
        """
        Check whether the map is nonempty
        """
    @typing.overload
    def __contains__(self, arg0: str) -> bool:
        ...
    @typing.overload
    def __contains__(self, arg0: typing.Any) -> bool:
        ...
    def __getitem__(self, arg0: str) -> SecurityPosition:
        ...
    def __init__(self) -> None:
        ...
    def __iter__(self) -> typing.Iterator[str]:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        """
        Return the canonical string representation of this map.
        """
    def __str__(self) -> str:
        ...
    def items(self) -> typing.ItemsView[str, SecurityPosition]:
        ...
    @typing.overload
    def keys(self) -> typing.KeysView[str]:
        ...
    @typing.overload
    def keys(self) -> list[str]:
        ...
    @typing.overload
    def values(self) -> typing.ValuesView[SecurityPosition]:
        ...
    @typing.overload
    def values(self) -> list:
        ...
    @property
    def _keys(self) -> list:
        ...
    @property
    def _unit_id(self) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
class TargetPosTask:
    def __init__(self, api: typing.Any, symbol: str, price: typing.Any = 'ACTIVE', offset_priority: str = '今昨,开', account: typing.Any = None, trading_unit: int = 0) -> None:
        """
        Vexa2 目标持仓 task, 该 task 可以将指定合约调整到目标头寸.
        
        task 只调整属于它的持仓, 默认为账户在该合约上的净持仓.
        
        Args:
            api (VxApi): [必填] 下单和撤单所使用的 VxApi 实例
        
            symbol (str): [必填] 需要调整持仓的合约代码
        
            price (str / Callable): [可选] 下单价格模式, 默认为 "ACTIVE"
        
                * "ACTIVE": 对价下单, 买入时以卖一价、卖出时以买一价下单
        
                * "PASSIVE": 排队价下单, 买入时以买一价、卖出时以卖一价下单
        
                * Callable: 价格函数, 参数为下单方向 "BUY" 或 "SELL", 返回该方向的下单价格
        
            offset_priority (str): [可选] 开平仓顺序, 昨 = 平昨仓, 今 = 平今仓, 开 = 开仓, 逗号 = 等待之前的操作完成再进行后面的操作, 默认为 "今昨,开"
        
                * "今昨,开": 先平今仓, 再平昨仓, 等待平仓完成后开仓
        
                * "今昨开": 先平今仓, 再平昨仓, 同时开仓
        
                * "昨开": 先平昨仓, 同时开仓, 不平今仓
        
                * "开": 只开仓, 不平仓
        
            account (VxAccount/VxLm/VxSim/VxCtp): [可选] 指定账户实例, 多账户模式下必填
        
            trading_unit (int): [可选] 交易单元编号
        
        Example::
        
            from vxsdk2 import VxApi, TargetPosTask
        
            api = VxApi(auth="用户名,密码")
            quote = api.get_quote("SHFE.cu2405")
        
            def get_price(direction):
                # 买入时以买一价加一个最小变动价位下单, 卖出时以卖一价减一个最小变动价位下单
                if direction == "BUY":
                    price = quote.bid_price1 + quote.price_tick
                else:
                    price = quote.ask_price1 - quote.price_tick
                # 计算结果为 NaN (盘口没有挂单) 时以最新价下单
                if price != price:
                    price = quote.last_price
                return price
        
            target_pos = TargetPosTask(api, "SHFE.cu2405", price=get_price)
            while True:
                api.wait_update()
                target_pos.set_target_volume(5)
        """
    def set_target_volume(self, arg0: int) -> None:
        """
        设置目标持仓手数.
        
        Args:
            volume (int): 目标持仓手数, 正数表示多头持仓, 负数表示空头持仓, 0 表示空仓
        """
class Trade:
    def __getitem__(self, arg0: str) -> str:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    def _get__user_key(self, arg0: bool) -> str:
        ...
    def _get_exchange_id(self, arg0: bool) -> str:
        ...
    def _get_exchange_trade_id(self, arg0: bool) -> str:
        ...
    def _get_instrument_id(self, arg0: bool) -> str:
        ...
    def _get_order_id(self, arg0: bool) -> str:
        ...
    def _get_price(self, arg0: bool) -> float:
        ...
    def _get_trade_id(self, arg0: bool) -> str:
        ...
    def _get_volume(self, arg0: bool) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户.
        """
    @property
    def direction(self) -> str:
        """
        下单方向, BUY=买, SELL=卖.
        """
    @property
    def exchange_id(self) -> str:
        """
        交易所.
        """
    @property
    def exchange_trade_id(self) -> str:
        """
        交易所成交编号.
        """
    @property
    def instrument_id(self) -> str:
        """
        交易所内的合约代码.
        """
    @property
    def offset(self) -> str:
        """
        开平标志, OPEN=开仓, CLOSE=平仓, CLOSETODAY=平今.
        """
    @property
    def order_id(self) -> str:
        """
        委托单ID, 对于一个用户的所有委托单，这个ID都是不重复的.
        """
    @property
    def price(self) -> float:
        """
        成交价格.
        """
    @property
    def trade_date_time(self) -> int:
        """
        成交时间，自unix epoch(1970-01-01 00:00:00 GMT)以来的纳秒数.
        """
    @property
    def trade_id(self) -> str:
        """
        成交ID.
        """
    @property
    def volume(self) -> int:
        """
        成交手数.
        """
class Trades:
    def __bool__(self) -> bool:
        """
        Check whether the map is nonempty
        """
    @typing.overload
    def __contains__(self, arg0: str) -> bool:
        ...
    @typing.overload
    def __contains__(self, arg0: typing.Any) -> bool:
        ...
    def __getitem__(self, arg0: str) -> Trade:
        ...
    def __init__(self) -> None:
        ...
    def __iter__(self) -> typing.Iterator[str]:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        """
        Return the canonical string representation of this map.
        """
    def __str__(self) -> str:
        ...
    def items(self) -> typing.ItemsView[str, Trade]:
        ...
    @typing.overload
    def keys(self) -> typing.KeysView[str]:
        ...
    @typing.overload
    def keys(self) -> list[str]:
        ...
    @typing.overload
    def values(self) -> typing.ValuesView[Trade]:
        ...
    @typing.overload
    def values(self) -> list:
        ...
    @property
    def _keys(self) -> list:
        ...
    @property
    def _unit_id(self) -> int:
        ...
    @property
    def _user_key(self) -> str:
        """
        多账户中用于区分用户
        """
class TradingStatus:
    @property
    def symbol(self) -> str:
        """
        合约代码
        """
    @property
    def trade_status(self) -> str:
        """
        交易状态, 对于每个在交易所交易的品种，它在任意时刻都处于以下三种状态之一.
        
              * AUCTIONORDERING : 集合竞价报单, 允许用户报单, 报单不会立即成交, 而是等到集合竞价撮合阶段成交
        
              * CONTINOUS : 连续交易. 主要的交易时段
        
              * NOTRADING : 非交易时段, 例如午休时间、收盘时间、集合竞价撮合. 不允许用户报单
        """
class VxAccount(VxBaseAccount):
    def __init__(self, broker_id: str, account_id: str, password: str, default_trading_unit: int = 0, _td_url: str = '') -> None:
        """
        Vexa2实盘类,  通过中继服务器接入券商柜台.
        
        Args:
            broker_id (str): [必填] 期货公司, 支持的期货公司列表详见: https://www.orvane.com/docs/vxsdk2/brokers
        
            account_id (str): [必填] 帐号.
        
            password (str): [必填] 密码.
        
            default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
        """
class VxApi:
    def __init__(self, account: typing.Any = None, auth: typing.Any = None, backtest: typing.Any = None, web_gui: typing.Any = False, debug: typing.Any = False, disable_print: bool = False, _md_url: str = '', _srandom: int = 0, _mock_date_time: int = 0) -> None:
        """
        创建Vexa2 接口实例.
        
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
        """
    def _cancel_stock_order(self, order_or_order_id: typing.Any = None) -> None:
        ...
    def _delete_trading_unit(self, trading_unit: typing.Any = 0) -> None:
        """
        删除本地存储的交易节点数据.
        
        Args:
            trading_unit(int/str): [可选] 要删除数据的交易单元, 值为 ALL 时删除所有交易单元
        """
    def _get_stock_account(self) -> SecurityAccount:
        ...
    @typing.overload
    def _get_stock_order(self, order_id: str) -> SecuritiesOrder:
        ...
    @typing.overload
    def _get_stock_order(self) -> SecuritiesOrders:
        ...
    @typing.overload
    def _get_stock_position(self, symbol: str) -> SecurityPosition:
        ...
    @typing.overload
    def _get_stock_position(self) -> SecurityPositions:
        ...
    @typing.overload
    def _get_stock_trade(self, trade_id: str) -> SecuritiesTrade:
        ...
    @typing.overload
    def _get_stock_trade(self) -> SecuritiesTrades:
        ...
    def _insert_stock_order(self, symbol: str = '', direction: str = '', volume: int = 0, limit_price: typing.Any = None) -> SecuritiesOrder:
        """
        股票委托下单
        
        Args:
            symbol (str): 证券代码, 格式为 交易所代码.证券代码, 例如 "SSE.600000"
        
            direction (str): "BUY" 或 "SELL"
        
            volume (int): 下单股数
        """
    def cancel_order(self, order_or_order_id: typing.Any = None, account: typing.Any = None) -> None:
        """
        发送撤单指令, 注意: 与 VxSdk 不同, VxSdk2 撤单指令会立即发出, 无需等待用户调用 wait_update() 函数
        
        Args:
            order_or_order_id (str): 要撤销的委托单或委托单号
        
            account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 撤单账户实例, 多账户时必填
        """
    def close(self) -> None:
        """
        关闭Vexa接口实例并释放相应资源
        
        Example::
        
            from vxsdk2 import VxApi, VxAuth
            api = VxApi(auth=VxAuth("Orvane账户", "账户密码"))
            api.close()
        """
    def get_account(self, account: typing.Any = None, trading_unit: int = 0) -> Account:
        """
        获取用户账户资金信息
        
        Args:
            account (VxAccount/VxLm/VxRohon/VxCtp/VxSim): [可选] 账户实例, 多账户时必填
        
            trading_unit (int): [可选] 交易单元编号
        
        Returns:
            vxsdk2.Account: 返回一个账户对象引用, 其内容将在 wait_update() 时更新
        """
    def get_kline_serial(self, symbol: str = '', duration_seconds: int = 60, data_length: int = 200) -> typing.Any:
        """
        获取指定时间段内的 K 线序列.
        
        Args:
            symbol (str): 指定合约代码, 仅支持单个合约
        
            duration_seconds (int): K 线周期, 以秒为单位, 例如 1 分钟线为 60, 1 小时线为 3600, 日线为 86400;
                日线以内可以是任意值, 日线以上只能是 86400 的整数倍
        
            data_length (int): 需要获取的序列长度, 每个序列最多 8964 个数据
        
        Returns:
            pandas.DataFrame: 本函数总是返回一个 pandas.DataFrame 实例, 包含以下列:
        
            * id: K 线序列号
            * datetime: K 线起点时间 (北京时间), 自 unix epoch 以来的纳秒数
            * open: K 线起始时刻的最新价
            * high: K 线时间范围内的最高价
            * low: K 线时间范围内的最低价
            * close: K 线结束时刻的最新价
            * volume: K 线时间范围内的成交量
            * open_oi: K 线起始时刻的持仓量
            * close_oi: K 线结束时刻的持仓量
        """
    @typing.overload
    def get_order(self, order_id: str, account: typing.Any = None, trading_unit: int = 0) -> Order:
        """
        获取用户委托单信息
        
        Args:
            order_id (str): [可选] 委托单号, 不填时返回所有委托单
        
            account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 账户实例, 多账户时必填
        
            trading_unit (int): [可选] 交易单元编号
        
        Returns:
            vxsdk2.Order: 指定 order_id 时返回一个委托单对象引用, 其内容将在 wait_update() 时更新; 不填 order_id 时返回
            包含所有委托单的集合引用, 用法与 dict 相同, 键为委托单号, 值为 Order 对象
        """
    @typing.overload
    def get_order(self, account: typing.Any = None, trading_unit: int = 0) -> Orders:
        ...
    @typing.overload
    def get_position(self, symbol: str, account: typing.Any = None, trading_unit: int = 0) -> Position:
        """
        获取用户持仓信息
        
        Args:
            symbol (str): [可选] 合约代码, 不填时返回所有持仓
        
            account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 账户实例, 多账户时必填
        
            trading_unit (int): [可选] 交易单元编号
        
        Returns:
            vxsdk2.Position: 指定 symbol 时返回一个持仓对象引用, 其内容将在 wait_update() 时更新; 不填 symbol 时返回
            包含所有持仓的集合引用, 用法与 dict 相同, 键为合约代码, 值为 Position 对象
        """
    @typing.overload
    def get_position(self, account: typing.Any = None, trading_unit: int = 0) -> Positions:
        ...
    def get_quote(self, symbol: str) -> Quote:
        """
        获取指定合约的盘口行情
        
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
        """
    def get_quote_list(self, symbols: typing.Sequence[str]) -> list[Quote]:
        """
        获取指定合约列表的盘口行情.
        
        Args:
            symbols (list of str): 合约代码列表
        
        Returns:
            list of vxsdk2.Quote: 每个合约代码对应一个盘口行情引用
        """
    def get_tick_serial(self, symbol: str = '', data_length: int = 200) -> typing.Any:
        """
        获取tick序列数据
        
        请求指定合约的Tick序列数据. 序列数据会随着时间推进自动更新
        
        Args:
            symbol (str): 指定合约代码
        
            data_length (int): 需要获取的序列长度, 每个序列最多 8964 个数据
        
        Returns:
            pandas.DataFrame: 本函数总是返回一个 pandas.DataFrame 实例, 包含以下列:
        
            * id: tick 序列号
            * datetime: tick 从交易所发出的时间 (北京时间), 自 unix epoch 以来的纳秒数
            * last_price: 最新价
            * average: 当日均价
            * highest: 当日最高价
            * lowest: 当日最低价
            * ask_price1: 卖一价
            * ask_volume1: 卖一量
            * bid_price1: 买一价
            * bid_volume1: 买一量
            * volume: 当日成交量
            * amount: 成交额
            * open_interest: 持仓量
        """
    @typing.overload
    def get_trade(self, trade_id: str, account: typing.Any = None, trading_unit: int = 0) -> Trade:
        """
        获取用户成交信息
        
        Args:
            trade_id (str): [可选] 成交编号, 不填时返回所有成交
        
            account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 账户实例, 多账户时必填
        
            trading_unit (int): [可选] 交易单元编号
        
        Returns:
            vxsdk2.Trade: 指定 trade_id 时返回一个成交对象引用, 其内容将在 wait_update() 时更新; 不填 trade_id 时返回
            当前交易日所有成交的集合引用, 用法与 dict 相同, 键为成交编号, 值为 Trade 对象
        """
    @typing.overload
    def get_trade(self, account: typing.Any = None, trading_unit: int = 0) -> Trades:
        ...
    def get_trading_status(self, symbol: str) -> TradingStatus:
        """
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
        """
    def get_trading_unit(self) -> list[int]:
        """
        查询交易单元信息.
        
        Returns:
            list of int: 目前已有存储数据的交易单元 (只有未成交委托单的交易单元视为没有数据)
        """
    def insert_order(self, symbol: str = '', direction: str = '', offset: str = '', volume: int = 0, limit_price: typing.Any = None, account: typing.Any = None, trading_unit: int = 0) -> Order:
        """
        发送下单指令, 注意: 与 VxSdk 不同, VxSdk2 下单指令会立即发出, 无需等待用户调用 wait_update() 函数
        
        Args:
            symbol (str): 合约代码, 格式为 交易所代码.合约代码, 例如 "SHFE.cu1801"
        
            direction (str): "BUY" 或 "SELL"
        
            offset (str): "OPEN", "CLOSE" 或 "CLOSETODAY" (上期所和能源交易所用 "CLOSETODAY" 平今仓, 用 "CLOSE" 平昨仓;
                其他交易所用 "CLOSE", 按交易所规则平仓)
        
            volume (int): 下单数量, 期货为合约手数
        
            account (VxAccount/VxLm/VxSim/VxCtp/VxRohon): [可选] 下单账户实例, 多账户时必填
        
            trading_unit(int): [可选] 交易单元编号
        """
    @typing.overload
    def is_changing(self, arg0: typing.Any, arg1: str) -> bool:
        """
        判定 obj 最近是否有更新
        
        当 wait_update 因业务数据更新而返回后, 判定这次更新是否涉及指定对象或其字段. 生成新 K 线时其所有字段都视为
        有变更, 此时判定最后一根 K 线将返回 True.
        
        Args:
            obj (any): 任意业务对象, 包括 get_quote 返回的盘口行情, get_kline_serial 返回的 K 线序列, get_account 返回的
                账户对象等
        
            key (str/list of str): [可选] 需要判断的字段, 默认不指定
        
        Returns:
            bool: 如果本次业务数据更新包含了待判定的数据则返回 True, 否则返回 False.
        """
    @typing.overload
    def is_changing(self, arg0: typing.Any, arg1: list) -> bool:
        ...
    @typing.overload
    def is_changing(self, arg0: typing.Any) -> bool:
        ...
    def query_all_level_options(self, underlying_symbol: str, underlying_price: float, option_class: str, exercise_year: int = 0, exercise_month: int = 0, has_A: typing.Any = None) -> list[list[str]]:
        """
        发送合约服务请求查询，查询符合条件的期权列表，返回全部的实值、平值、虚值期权
        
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
        """
    def query_cont_quotes(self, exchange_id: str = '', product_id: str = '', has_night: typing.Any = None) -> list[str]:
        """
        根据填写的参数筛选，返回主力连续合约对应的标的合约列表.
        
        Args:
            exchange_id (str): [可选] 交易所, 与 query_quotes 相同
        
            product_id (str): [可选] 品种
        
            has_night (bool): [可选] 是否有夜盘, 默认为 None: None 表示不区分, True 只返回有夜盘的品种, False 只返回
                没有夜盘的品种
        
        Returns:
            list: 符合条件的合约代码
        """
    def query_options(self, underlying_symbol: str = '', option_class: str = '', exercise_year: int = 0, exercise_month: int = 0, strike_price: float = 0.0, expired: typing.Any = None, has_A: typing.Any = None) -> list[str]:
        """
        发送合约服务请求查询，查询符合条件的期权列表，并返回查询结果.
        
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
        """
    def query_quotes(self, ins_class: str = '', exchange_id: str = '', product_id: str = '', expired: typing.Any = None, has_night: typing.Any = None) -> list[str]:
        """
        根据相应的参数发送合约服务请求查询，并返回查询结果.
        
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
        """
    def query_symbol_info(self, symbol: typing.Any) -> typing.Any:
        """
        查询合约信息.
        
        Args:
            symbol (str/list of str): 合约代码, 或合约代码列表
        
        Returns:
            pandas.DataFrame: 每个合约一行, 查询结果不会随时间更新. 包含以下列:
        
            * instrument_id: 合约代码
            * instrument_name: 合约中文名
            * exchange_id: 交易所代码
            * product_id: 品种代码
            * price_tick: 合约价格变动单位
            * volume_multiple: 合约乘数
            * max_limit_order_volume: 最大限价单手数
            * max_market_order_volume: 最大市价单手数
            * underlying_symbol: 标的合约
            * strike_price: 行权价
            * expired: 合约是否已下市
            * expire_datetime: 到期时间, 秒级时间戳
            * delivery_year: 交割年份
            * delivery_month: 交割月份
            * last_exercise_datetime: 最后行权日, 秒级时间戳
            * upper_limit: 涨停价
            * lower_limit: 跌停价
            * pre_settlement: 昨结算价
            * pre_open_interest: 昨持仓量
            * pre_close: 昨收盘价
        
        注意: 回测时涨跌停价及昨日数据 (upper_limit, lower_limit, pre_settlement, pre_open_interest, pre_close) 不可用;
        中金所合约没有涨跌停价.
        
        Example::
        
            # 查询 SSE.510050 未下市的看涨期权的合约信息
            from vxsdk2 import VxApi
        
            api = VxApi(auth=...)
            options = api.query_options("SSE.510050", option_class="CALL", expired=False)
            print(api.query_symbol_info(options))
        """
    def wait_update(self, deadline: float = 0.0) -> bool:
        """
        等待业务数据更新.
        
        调用此函数将阻塞当前线程, 等待 Vexa 主进程发送业务数据更新并返回. 这是 VxApi 中最重要的函数, 每次调用都会刷新
        最新的账户状态, 包括订阅的行情, tick 及 K 线; 调仓工具运行时还会执行一次调仓检查和下单.
        
        Args:
            deadline (float): [可选] 截止时间, 自 Unix 纪元起的秒数 (与 time.time() 相同), 默认没有超时 (一直等待)
        """
class VxAuth:
    def __init__(self, user_name: str, password: str) -> None:
        """
        用户认证类, 使用Orvane账户进行认证授权, Orvane账户可在 Orvane 账户中心 (https://account.orvane.com) 注册、登录和管理.
        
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
        """
class VxBacktest:
    def __init__(self, start_dt: datetime.date, end_dt: datetime.date) -> None:
        """
        Vexa2 回测类
        
        将该类的实例传入 VxApi 的构造函数, 策略即进入回测模式.
        
        Args:
            start_dt (datetime): 回测起始时间, 如果类型为 date 则指的是交易日, 如果为 datetime 则指的是具体时间点
        
            end_dt (datetime): 回测结束时间, 如果类型为 date 则指的是交易日, 如果为 datetime 则指的是具体时间点
        """
class VxBaseAccount:
    @property
    def _account_key(self) -> str:
        """
        账户 user_key
        """
class VxCtp(VxBaseAccount):
    def __init__(self, td_url: str = '', broker_id: str = '', app_id: str = '', auth_code: str = '', user_name: str = '', password: str = '', default_trading_unit: int = 0) -> None:
        """
        Vexa2 实盘(直连CTP)账户类.
        
        创建Vexa实盘(直连CTP)实例。
        
        Args:
            td_url (str): [必填] CTP柜台地址.
        
            broker_id (str): [必填] CTP交易前置的 Broker ID, 例如: 2020
        
            app_id (str): [必填] 期货公司授权ID.
        
            auth_code (str): [必填] 期货公司授权码.
        
            user_name (str): [必填] 帐号.
        
            password (str): [必填] 密码.
        
            default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
        """
class VxLm(VxBaseAccount):
    def __init__(self, default_trading_unit: int = 0, _td_url: str = '') -> None:
        """
        Vexa2 Lumo模拟交易类, Lumo模拟账户与Orvane账户相匹配, 账户信息与 Orvane 旗下其他产品共享.
        
        Args:
            default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
        """
class VxLmStock(VxBaseAccount):
    def __init__(self, default_trading_unit: int = 0, _td_url: str = '') -> None:
        """
        Vexa2 Lumo股票模拟交易类, Lumo模拟账户与Orvane账户相匹配.
        
        Args:
            default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
        """
class VxMarketMaker:
    def __init__(self, api: typing.Any, symbol: str) -> None:
        """
        Vexa期货做市商策略模板.
        
        创建一个做市商策略实例.
        
        Args:
            api (VxApi): [必填] 做市策略所依赖的 VxApi 实例
        
            symbol (str): [必填] 做市的合约代码
        """
    def cancel(self, reason: str = '') -> None:
        """
        停止做市商策略的运行.
        
        停止做市策略, 并撤销做市策略的全部挂单.
        
        Args:
            reason (str): [可选] 停止做市的原因
        """
    def set_market_maker(self, **kwargs) -> None:
        """
        设置做市报价参数.
        
        参数可以动态设置, 设置后在下一次 wait_update() 时生效.
        
        Args:
            quote_spread (int): [必填] 报价价差, 单位为最小变动价位
        
            quote_volume (int): [必填] 买卖双方各自保持的挂单手数
        
            quote_spread_2 (int): [可选] 第二档报价的价差, 单位为最小变动价位, 默认为 0
        
            quote_volume_2 (int): [可选] 第二档报价的挂单手数, 默认为 0
        
            min_position_volume (int): [可选] 最小持仓手数, 默认为 0
        
            bid_min_volume (int): [可选] 买一量小于该值时, 买方报价后退一个最小变动价位, 0 表示不启用, 默认为 0
        
            ask_min_volume (int): [可选] 卖一量小于该值时, 卖方报价后退一个最小变动价位, 0 表示不启用, 默认为 0
        
            use_quote_command (bool): [可选] 是否使用交易所的做市商报价指令, 默认为 False
        
            spread_limit (int): [可选] 盘口价差大于该值 (单位为最小变动价位) 时暂停做市, 默认为 100
        
            price_limit (int): [可选] 价格距涨跌停板在该值 (单位为最小变动价位) 以内时暂停做市, 默认为 1
        
            time_range (list): [必填] 做市时间段列表, 每个时间段为 (开始时间, 结束时间), 时间格式为 HHMMSS, 夜盘凌晨的时间写为超过 24 小时 (如 01:00 写为 "250000"), 例如: [("091000", "101000"), ("103500", "112500"), ("210000", "250000")]
        
            net_position_limit (int): [可选] 净持仓大于该值 (手) 时暂停做市, 默认为 100
        
            close_profit_limit (float): [可选] 当日平仓亏损大于该值时暂停做市, 默认为 10000
        
            pause_seconds_when_trade (float): [可选] 报价成交后撤销全部报价并暂停该秒数, 0 表示成交后不撤销报价, 默认为 0
        
            run_hedge (bool): [可选] 是否对每笔成交发出对冲单, 默认为 False
        
            hedge_instrument_id (str): [可选] 对冲合约, 不设置时为做市合约
        
            hedge_order_max_price_adjust (int): [可选] 对冲单的价格调整, 单位为最小变动价位: 0 为成交价, 正数向易于成交的方向调整, 负数向不易成交的方向调整
        """
    @property
    def status(self) -> str:
        """
        当前做市策略的运行状态.
        
        Returns:
            str: 做市策略的运行状态, 取值如下:
        
                * NOT_RUNNING: 未运行
        
                * RUNNING: 运行中
        
                * PAUSE: 暂停中, 暂停条件不再满足后, 策略自动恢复报价. 导致暂停的原因有:
        
                    1. 报价成交, 暂停 N 秒
        
                    2. 单边市场
        
                    3. 盘口价差大于阈值
        
                    4. 价格接近涨跌停板
        
                    5. 净持仓大于阈值
        
                    6. 平仓亏损大于阈值
        
                    7. 当前时间不在做市时间段内
        
                暂停的具体原因可通过 status_msg 获取.
        """
    @property
    def status_msg(self) -> str:
        """
        获取当前做市策略的运行状态信息.
        """
class VxRohon(VxBaseAccount):
    def __init__(self, td_url: str = '', broker_id: str = '', app_id: str = '', auth_code: str = '', user_name: str = '', password: str = '', default_trading_unit: int = 0) -> None:
        """
        Vexa2 融航资管账户类.
        
        创建融航资管账户实例。
        
        Args:
            td_url (str): [必填] CTP柜台地址.
        
            broker_id (str): [必填] CTP交易前置的 Broker ID, 例如: 2020
        
            app_id (str): [必填] 期货公司授权ID.
        
            auth_code (str): [必填] 期货公司授权码.
        
            user_name (str): [必填] 帐号.
        
            password (str): [必填] 密码.
        
            default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
        
        Example::
        
            from vxsdk2 import VxApi, VxAuth, VxRohon
        
            account = VxRohon(td_url="tcp://demo.rohon.example:10000", broker_id="RohonDemo", app_id="client_vx_1.0",
                              auth_code="demo_auth_code", user_name="demo_user", password="demo_password")
            api = VxApi(account, auth=VxAuth("Orvane 用户名", "Orvane 密码"))
        """
class VxSim(VxBaseAccount):
    def __init__(self, init_balance: float = 10000000.0, account_id: str = '') -> None:
        """
        Vexa2模拟交易类.
        
        该类实现了一个本地的模拟账户，并且在内部完成撮合交易，在回测模式下，只能使用 VxSim 账户来交易。
        
        Args:
            init_balance (float): [可选] 初始资金, 默认为 1000 万
        
            account_id (str): [可选] 帐号, 默认为 VXSIM
        """
    def get_commission(self, symbol: str) -> float:
        """
        获取指定合约模拟交易的每手手续费。
        
        Args:
            symbol (str): 合约代码 (只支持期货合约)
        
        Returns:
            float: 返回合约模拟交易的每手手续费
        """
    def get_margin(self, symbol: str) -> float:
        """
        获取指定合约模拟交易的每手保证金。
        
        Args:
            symbol (str): 合约代码 (只支持期货合约)
        
        Returns:
            float: 返回合约模拟交易的每手保证金
        """
    def set_commission(self, symbol: str, commission: float) -> float:
        """
        设置指定合约模拟交易的每手手续费。
        
        Args:
            symbol (str): 合约代码 (只支持期货合约)
        
            commission (float): 每手手续费
        
        Returns:
            float: 设置的每手手续费
        
        Example::
        
            from vxsdk2 import VxApi, VxAuth, VxSim
        
            sim = VxSim()
            api = VxApi(sim, auth=VxAuth("Orvane 用户名", "Orvane 密码"))
            sim.set_commission("SHFE.cu2201", 50)
            print(sim.get_commission("SHFE.cu2201"))
            api.close()
        """
    def set_margin(self, symbol: str, margin: float) -> float:
        """
        设置指定合约模拟交易的每手保证金。
        
        Args:
            symbol (str): 合约代码 (只支持期货合约)
        
            margin (float): 每手保证金
        
        Returns:
            float: 设置的每手保证金
        
        Example::
        
            from vxsdk2 import VxApi, VxAuth, VxSim
        
            sim = VxSim()
            api = VxApi(sim, auth=VxAuth("Orvane 用户名", "Orvane 密码"))
            sim.set_margin("SHFE.cu2201", 26000)
            print(sim.get_margin("SHFE.cu2201"))
            api.close()
        """
class ta:
    def __init__(self) -> None:
        ...
class tafunc:
    def __init__(self) -> None:
        ...
class vxdatetime:
    def __init__(self) -> None:
        ...
__version__: str = '1.9.9'
