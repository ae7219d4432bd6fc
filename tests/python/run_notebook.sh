#!/usr/bin/env bash
# Executes docs/notebook.ipynb with the build's Python module, as a reader would, and
# checks that it drew its three figures. Skipped (exit 77) where Jupyter or a package the
# notebook imports is missing; CI installs them (.ci/run).
#   bash tests/python/run_notebook.sh SOURCE_DIR BUILD_DIR PYTHON
set -euo pipefail
source=${1:?usage: run_notebook.sh SOURCE_DIR BUILD_DIR PYTHON}
build=${2:?usage: run_notebook.sh SOURCE_DIR BUILD_DIR PYTHON}
python=${3:?usage: run_notebook.sh SOURCE_DIR BUILD_DIR PYTHON}
for module in nbconvert ipykernel matplotlib pandas scipy; do
  if ! "$python" -c "import $module" 2>/dev/null; then
    echo "run_notebook: skipped, $python has no $module (Debian: jupyter-nbconvert" \
      "python3-ipykernel python3-matplotlib python3-pandas python3-scipy)"
    exit 77
  fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ZIRP_FIGURES=$out PYTHONPATH=$build/python PYDEVD_DISABLE_FILE_VALIDATION=1 \
  "$python" -m nbconvert --execute --to notebook --output "$out/executed.ipynb" \
  "$source/docs/notebook.ipynb"
for figure in notebook-noise notebook-raster notebook-recorded; do
  [ -s "$out/$figure.png" ] || { echo "run_notebook: no $figure.png" >&2; exit 1; }
done
echo "run_notebook: executed, three figures"
