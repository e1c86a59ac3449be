"""The layer manifest the build writes (src/CMakeLists.txt), read by both layer checks.

One line per layer, bottom up: the layer's name (its folder of src/), its static
library and the layers it declares it links.
"""


def read_manifest(path):
    """[(name, library, [dependency, ...]), ...], bottom layer first; OSError when it cannot be read."""
    layers = []
    with open(path, encoding="utf-8") as manifest:
        for line in manifest:
            fields = line.split()
            if fields:
                layers.append((fields[0], fields[1], fields[2:]))
    return layers

