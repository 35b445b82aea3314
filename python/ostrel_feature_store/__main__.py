"""`python -m ostrel_feature_store`: the ostrel-features command line."""

import sys

from .cli import main

sys.exit(main())
