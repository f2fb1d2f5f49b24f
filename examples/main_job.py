"""Main job: import the module and show what it exposes."""
import vxsdk2

print("vxsdk2", vxsdk2.__version__)
print("classes:", ", ".join(name for name in dir(vxsdk2) if isinstance(getattr(vxsdk2, name), type)))
