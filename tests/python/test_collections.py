"""Collections: read-only mappings over record nodes, their views, unit, user key and text form."""
import pytest

import vxsdk2

COLLECTIONS = [
    pytest.param(vxsdk2.Orders, "order", "Order", "_user_key", id="Orders"),
    pytest.param(vxsdk2.Trades, "trade", "Trade", "_user_key", id="Trades"),
    pytest.param(vxsdk2.Positions, "position", "Position", "_user_key", id="Positions"),
    pytest.param(vxsdk2.SecurityPositions, "security_position", "SecurityPosition", "user_id",
                 id="SecurityPositions"),
    pytest.param(vxsdk2.SecuritiesOrders, "security_order", "SecuritiesOrder", "user_id", id="SecuritiesOrders"),
    pytest.param(vxsdk2.SecuritiesTrades, "security_trade", "SecuritiesTrade", "user_id", id="SecuritiesTrades"),
]

# The record field that holds a collection's user key, as the maker module names it.
USER_KEY_FIELD = {"_user_key": "user_key", "user_id": "user_id"}


@pytest.mark.parametrize("cls, kind, view, user_key", COLLECTIONS)
def test_empty_collection(cls, kind, view, user_key):
    collection = cls()
    assert len(collection) == 0 and not collection
    assert str(collection) == "{}"
    assert repr(collection) == cls.__name__ + "{}"
    assert (collection._unit_id, collection._keys, collection._user_key) == (0, [], "")
    assert type(collection.keys()).__name__ == f"KeysView[{cls.__name__}]"
    assert type(collection.values()).__name__ == f"ValuesView[{cls.__name__}]"
    assert type(collection.items()).__name__ == f"ItemsView[{cls.__name__}]"
    assert getattr(vxsdk2, f"KeysView[{cls.__name__}]") is type(collection.keys())


@pytest.mark.parametrize("cls, kind, view, user_key", COLLECTIONS)
def test_keys_values_items_in_byte_order(nodes, cls, kind, view, user_key):
    collection = cls()
    made = {}
    for key in ("b", "10", "9", "B"):
        made[key] = getattr(nodes, kind)(current={"unit_id": len(made)})
        nodes.insert(collection, key, made[key])
    order = ["10", "9", "B", "b"]
    assert list(collection) == order
    assert collection._keys == order
    assert list(collection.keys()) == order
    assert len(collection.keys()) == 4 and "9" in collection.keys() and 5 not in collection.keys()
    assert [type(v).__name__ for v in collection.values()] == [view] * 4
    assert [k for k, _ in collection.items()] == order
    assert all(repr(v) == repr(made[k]) for k, v in collection.items())
    assert collection["9"] is not None and repr(collection["9"]) == repr(made["9"])
    assert "b" in collection and "x" not in collection and 5 not in collection
    with pytest.raises(KeyError):
        collection["x"]


@pytest.mark.parametrize("cls, kind, view, user_key", COLLECTIONS)
def test_unit_and_user_key_from_first_entry(nodes, cls, kind, view, user_key):
    field = USER_KEY_FIELD[user_key]
    collection = cls()
    nodes.insert(collection, "2", getattr(nodes, kind)(current={"unit_id": 7}, first={field: "later"}))
    nodes.insert(collection, "1", getattr(nodes, kind)(current={"unit_id": 3}, first={field: "u1"}))
    assert (collection._unit_id, collection._user_key) == (3, "u1")
    nodes.insert(collection, "0", getattr(nodes, kind)(current={"unit_id": -1}, first=None))
    assert (collection._unit_id, collection._user_key) == (0, "")


@pytest.mark.parametrize("cls, kind, view, user_key", COLLECTIONS)
def test_str_writes_first_snapshots(nodes, cls, kind, view, user_key):
    collection = cls()
    first = getattr(nodes, kind)(current={"unit_id": 1}, first={"unit_id": 2})
    nodes.insert(collection, "it's", first)
    nodes.insert(collection, "a", getattr(nodes, kind)(current={}))
    # The same record as current and first snapshot: its text, whichever member a view's repr reads.
    expected_entry = repr(getattr(nodes, kind)(current={"unit_id": 2}, first={"unit_id": 2}))
    assert str(collection) == "{'a': {}, 'it's': " + expected_entry + "}"


@pytest.mark.parametrize("cls, kind, view, user_key", COLLECTIONS)
def test_collection_is_read_only(nodes, cls, kind, view, user_key):
    collection = cls()
    node = getattr(nodes, kind)(current={})
    nodes.insert(collection, "k", node)
    with pytest.raises(TypeError):
        collection["k"] = node
    with pytest.raises(TypeError):
        collection["new"] = node
    with pytest.raises(TypeError):
        del collection["k"]
    assert not hasattr(cls, "__setitem__") and not hasattr(cls, "__delitem__")
    assert list(collection) == ["k"]


def test_str_shows_nan_as_dash(nodes):
    orders = vxsdk2.Orders()
    nodes.insert(orders, "o1", nodes.order(first={"order_id": "o1", "limit_price": float("nan"), "status": 1}))
    text = str(orders)
    assert text.startswith("{'o1': {\"order_id\":\"o1\",")
    assert '"limit_price":"-"' in text and '"status":"FINISHED"' in text


def test_repr_shows_addresses(nodes):
    orders = vxsdk2.Orders()
    nodes.insert(orders, "o1", nodes.order())
    assert repr(orders).startswith("Orders{o1: 0x")


def test_keys_and_values_overloads(nodes):
    doc = vxsdk2.Orders.keys.__doc__
    assert doc.index("-> vxsdk2.KeysView[Orders]") < doc.index("-> List[str]")
    assert "Overloaded function." in vxsdk2.Orders.values.__doc__
    assert vxsdk2.Orders._user_key.__doc__ == "多账户中用于区分用户"


def test_collection_view_keeps_collection_alive(nodes):
    orders = vxsdk2.Orders()
    nodes.insert(orders, "o1", nodes.order())
    keys = orders.keys()
    del orders
    assert list(keys) == ["o1"]
