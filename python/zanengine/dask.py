"""A rule over a Dask DataFrame, partition by partition, on any Dask scheduler (a distributed
cluster included).

    >>> import zanengine.dask
    >>> result = zanengine.dask.evaluate(ddf, rule)      # a lazy Dask Series
    >>> result.compute()

Each partition is a pandas DataFrame evaluated with Rule.evaluate. The rule travels to the
workers pickled (its text and its variables' types) and is compiled once in each worker
process. Python functions the rule calls must be registered in the worker processes too
(zanengine.function in a module they import). Dask is imported only here, so the package works
without it.
"""

from typing import Any

from . import Rule, _table
from . import compile as _compile


def _variable_types(ddf, rule: Rule) -> dict:
    """Every variable's type: the rule's, else the type of its column in the frame's meta
    (object columns, which hold no values in the meta, are read from Dask's sample values)."""
    meta = ddf._meta
    sample = None
    types = {}
    for variable, declared in rule.variables.items():
        if declared is not None:
            types[variable] = declared
            continue
        columns = {str(name): meta[name] for name in meta.columns}
        key = _table._find(columns, variable)
        if key is None:
            raise _table._error(f"Variable [{variable}] has no column", text=rule.text)
        type_id = _table._Column(key, columns[key], 0).type()
        if type_id is None:
            if sample is None:
                sample = ddf._meta_nonempty
            type_id = _table._Column(key, sample[key], len(sample)).type()
        if type_id is None:
            raise _table._error(f"Variable [{variable}]: the type of column {key} cannot be told from the "
                                f"frame's meta; declare it (compile(text, {variable}=zanengine.Float), say)",
                                text=rule.text)
        types[variable] = type_id
    return types


def _evaluate_partition(partition, rule: Rule, errors: str, threads: int):
    return rule.evaluate(partition, errors=errors, threads=threads)


def evaluate(ddf: Any, rule: Rule, *, errors: str = "raise", threads: int = 1) -> Any:
    """The rule on every row of a Dask DataFrame: a Dask Series of the rule's result (its dtype
    as Rule.evaluate gives for a pandas DataFrame), with the frame's partitions and index.

    Variables whose type the rule does not know take their columns' types from the frame's
    meta. errors and threads are Rule.evaluate's, for each partition (a ZanError's row is then
    the row in its partition).
    """
    if errors not in ("raise", "null"):
        raise ValueError(f"errors is 'raise' or 'null', not {errors!r}")
    typed = _compile(rule.text, **_variable_types(ddf, rule))
    meta = _table.empty_result(typed.result_type, typed.text)
    return ddf.map_partitions(_evaluate_partition, typed, errors, threads, meta=meta)
