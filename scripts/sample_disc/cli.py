"""The command line: make-sample-disc [DISC_FOLDER]."""

import os

from .contents import build_disc
from .writing import write_disc


def main(argv, usage, default_out):
    """Writes the disc into argv[1] or default_out; prints usage for -h, --help and extra words."""
    if len(argv) > 2 or (len(argv) == 2 and argv[1] in ("-h", "--help")):
        print(usage.strip())
        return 0 if len(argv) == 2 else 2
    out = os.path.abspath(argv[1]) if len(argv) == 2 else default_out
    files = build_disc()
    write_disc(out, files)
    total = sum(len(b) for b in files.values())
    print(f"make-sample-disc: wrote {len(files)} files ({total // 1024} KB) to {out}")
    return 0
