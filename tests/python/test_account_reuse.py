"""One account object given to a second VxApi: after the first is closed it reads only the new api object's
records; while the first is still open the second refuses it."""
import time

import pytest

from vxsdk2 import VxLm, VxSim
from kit import api_env
from kit.api_env import make_api, wait_finished

DCE = "DCE.m2409"


def open_and_fill(api, volume):
    """Open `volume` lots at the ask and return the order once it is finished, noting whether is_changing saw the
    funds, the orders and the trades change on the way."""
    account, orders, trades = api.get_account(), api.get_order(), api.get_trade()
    quote = api.get_quote(DCE)
    order = api.insert_order(DCE, "BUY", "OPEN", volume, quote.ask_price1)
    seen = set()
    deadline = time.time() + 10
    while order.status != "FINISHED":
        assert api.wait_update(deadline), "order did not finish"
        seen |= {name for name, obj in (("account", account), ("orders", orders), ("trades", trades))
                 if api.is_changing(obj)}
    return order, seen


def lots(collection):
    return sorted(item.volume_orign if hasattr(item, "volume_orign") else item.volume
                  for item in collection.values())


@pytest.mark.parametrize("make_account", [lambda: VxSim(account_id="reused"),
                                          lambda: VxLm(_td_url=api_env.LM_FRONT)], ids=["VxSim", "VxLm"])
def test_an_account_reused_after_close_reads_only_the_new_api_object(env, make_account):
    account = make_account()
    first = make_api(env, account)
    # Every getter once, so that each per-unit view of the first api object exists.
    _, seen = open_and_fill(first, 1)
    assert seen == {"account", "orders", "trades"}
    commission_of_one = first.get_account().commission
    assert commission_of_one > 0 and first.get_position(DCE).pos_long == 1
    first.get_position()
    first.close()

    second = make_api(env, account)
    try:
        funds_before = second.get_account().commission
        order, seen = open_and_fill(second, 2)
        assert seen == {"account", "orders", "trades"}
        assert lots(second.get_order()) == [2] and second.get_order(order.order_id).volume_orign == 2
        assert lots(second.get_trade()) == [2]
        assert second.get_account().commission == pytest.approx(funds_before + 2 * commission_of_one)
        assert second.get_position(DCE).pos_long == second.get_position()[DCE].pos_long == 2
    finally:
        second.close()


def test_an_account_of_an_open_api_object_is_refused_and_stays_with_it(env):
    account = VxSim(account_id="shared")
    first = make_api(env, account)
    try:
        with pytest.raises(RuntimeError, match="^账户 shared 正在被另一个未关闭的 VxApi 使用"):
            make_api(env, account)
        # The refusal left the first api object's account as it was: it trades and reads its own records.
        order, seen = open_and_fill(first, 1)
        assert seen == {"account", "orders", "trades"} and lots(first.get_order()) == [1]
        wait_finished(first, order)
    finally:
        first.close()
    # Closed: the account is free for a new api object.
    second = make_api(env, account)
    try:
        assert lots(second.get_order()) == []
    finally:
        second.close()
