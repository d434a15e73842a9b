# The coins of a player's save record as the cases place and read them: the record keeps them under
# "Coins" in more than one place (its currencies and the copies beside them), all alike.


def coins(node):
    """Every "Coins" value of the record, in order."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k == "Coins":
                yield v
            else:
                yield from coins(v)
    elif isinstance(node, list):
        for v in node:
            yield from coins(v)


def set_coins(node, amount):
    """Every "Coins" number of the record set to amount."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k == "Coins" and isinstance(v, (int, float)):
                node[k] = amount
            else:
                set_coins(v, amount)
    elif isinstance(node, list):
        for v in node:
            set_coins(v, amount)
