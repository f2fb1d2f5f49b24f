"""Securities demo: a short stock strategy over the bundled data with a Lumo securities simulated account.

With a `VxLmStock` as its only account the api object trades stocks through the ordinary names: it buys 100
shares of the bundled SSE stock at the ask, waits for the fill and prints the securities position and funds.
The demo writes a demo configuration for the stand-in (a demo identity user with a freshly generated password,
stored only as a salted hash, and the securities front admitting that user) and points PXLIB_STANDIN_CONFIG
at it.
"""
import sys

from demo_identity import run_with_demo_identity

SYMBOL = "SSE.600000"
VOLUME = 100
SECURITIES_FRONT = "wss://sim-securities-trading.orvane.com/trade"  # where VxLmStock logs in by default


def run_strategy(auth):
    from vxsdk2 import VxApi, VxLmStock

    api = VxApi(VxLmStock(), auth=auth)
    try:
        quote = api.get_quote(SYMBOL)
        print(f"{SYMBOL} 最新价 {quote.last_price}, 卖一价 {quote.ask_price1}")
        order = api.insert_order(SYMBOL, "BUY", VOLUME, quote.ask_price1)
        while order.status != "FINISHED":
            api.wait_update()
        if order.volume_left != 0:
            print(f"委托未成交: {order.status_msg}")
            return 1
        for trade in api.get_trade().values():
            print(f"成交 {trade.trade_id}: {trade.direction} {trade.volume} 股 @ {trade.price}, 费用 {trade.fee:.2f}")
        position = api.get_position(SYMBOL)
        print(f"持仓 {SYMBOL}: {position.volume} 股, 市值 {position.market_value:.2f}, 成本 {position.cost:.2f}")
        funds = api.get_account()
        print(f"资金: 可用 {funds.available:.2f}, 市值 {funds.market_value:.2f}, 总资产 {funds.asset:.2f}")
        return 0
    finally:
        api.close()


def main():
    return run_with_demo_identity(run_strategy, {SECURITIES_FRONT: {"kind": "securities", "accept_identity": True}})


if __name__ == "__main__":
    sys.exit(main())
