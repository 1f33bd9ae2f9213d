// libocrelle.so: the exports and everything behind them come from ocrelle_core.
