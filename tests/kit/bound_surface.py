"""The bound Python surface of an extension module, found by introspection.

Every class of the module, every member in its own dictionary (methods, one entry per overload, and properties),
with the parameters that pybind11 wrote into the member's signature. Tests build their tables from it, so that
members added later are covered without touching the tests.
"""
import dataclasses
import re


@dataclasses.dataclass(frozen=True)
class Param:
    name: str
    type: str
    default: str = None  # the default's text as the signature shows it, None when there is none


@dataclasses.dataclass(frozen=True)
class Member:
    cls: str
    name: str
    kind: str  # "method" or "property"
    params: tuple = ()  # after self
    overload: int = 0  # 1, 2, ... for an overloaded name

    @property
    def id(self):
        suffix = f"#{self.overload}" if self.overload else ""
        return f"{self.cls}.{self.name}{suffix}"


def split_top_level(text, separator=", "):
    """Split `text` at `separator` outside brackets and quotes."""
    parts, depth, quote, start, i = [], 0, None, 0, 0
    while i < len(text):
        char = text[i]
        if quote:
            quote = None if char == quote else quote
        elif char in "'\"":
            quote = char
        elif char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
        elif depth == 0 and text.startswith(separator, i):
            parts.append(text[start:i])
            i += len(separator)
            start = i
            continue
        i += 1
    parts.append(text[start:])
    return [part for part in parts if part]


def parse_params(text):
    params = []
    for part in split_top_level(text):
        name, _, rest = part.partition(": ")
        type_text, _, default = rest.partition(" = ")
        params.append(Param(name, type_text, default or None))
    return tuple(params[1:]) if params and params[0].name == "self" else tuple(params)


def signatures(name, doc):
    """The parameter texts of each overload of member `name`, from its pybind11 docstring."""
    lines = (doc or "").splitlines()
    pattern = re.compile(r"^(?:(\d+)\. )?" + re.escape(name) + r"\((.*)\) -> ")
    found = []
    for line in lines:
        match = pattern.match(line)
        if match:
            found.append((int(match.group(1) or 0), match.group(2)))
    return found


def is_pybind_function(value):
    return type(value).__name__ in ("instancemethod", "builtin_function_or_method")


def bound_members(module):
    """Every member of every class of `module` (classes defined there, exceptions excepted)."""
    members = []
    for cls_name, cls in vars(module).items():
        if not isinstance(cls, type) or cls.__module__ != module.__name__ or issubclass(cls, BaseException):
            continue
        for name, value in vars(cls).items():
            if isinstance(value, property):
                members.append(Member(cls_name, name, "property"))
            elif is_pybind_function(value):
                for overload, params in signatures(name, value.__doc__):
                    members.append(Member(cls_name, name, "method", parse_params(params), overload))
    return members
