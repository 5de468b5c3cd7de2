"""Settings of the Python package's tests."""


def pytest_configure(config):
    # distributed's own use of tornado warns on this Python (test_dask, the Dask example of
    # docs/python.md).
    config.addinivalue_line("filterwarnings", "ignore:make_current is deprecated:DeprecationWarning")
