"""Live VxSim demo: a short strategy over the bundled data with a local simulated account.

It subscribes a quote, places a limit order at the ask, waits for the fill and prints the position and the
funds. The identity service of the stand-in needs a user; the job writes a demo configuration with a
freshly generated password (only its salted hash is stored) and points PXLIB_STANDIN_CONFIG at it.
"""
import sys

from demo_identity import run_with_demo_identity

SYMBOL = "DCE.m2409"


def run_strategy(auth):
    from vxsdk2 import VxApi, VxSim

    api = VxApi(VxSim(init_balance=1_000_000.0, account_id="demo-sim"), auth=auth)
    try:
        quote = api.get_quote(SYMBOL)
        print(f"{SYMBOL} 最新价 {quote.last_price}, 卖一价 {quote.ask_price1}")
        order = api.insert_order(SYMBOL, "BUY", "OPEN", 1, limit_price=quote.ask_price1)
        while order.status != "FINISHED":
            api.wait_update()
        if order.volume_left != 0:
            print(f"委托未成交: {order.last_msg}")
            return 1
        for trade in api.get_trade().values():
            print(f"成交 {trade.trade_id}: {trade.direction} {trade.offset} {trade.volume} 手 @ {trade.price}")
        position = api.get_position(SYMBOL)
        print(f"持仓 {SYMBOL}: 多头 {position.pos_long} 手, 持仓均价 {position.open_price_long}")
        account = api.get_account()
        print(f"资金: 权益 {account.balance:.2f}, 可用 {account.available:.2f}, 保证金 {account.margin:.2f}")
        return 0
    finally:
        api.close()


def main():
    return run_with_demo_identity(run_strategy)


if __name__ == "__main__":
    sys.exit(main())
