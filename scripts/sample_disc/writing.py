"""Writing the disc folder: rebuilt from scratch, sorted, with fixed permissions and times."""

import os
import shutil
import sys


# 2019-07-15 09:00:00 UTC: the day the disc was mastered.
FIXED_MTIME = 1563181200


def looks_like_disc(folder):
    names = set(os.listdir(folder))
    return not names or "QV_Resources.ini" in names or "buttons" in names


def write_disc(out, files):
    if os.path.lexists(out):
        if os.path.islink(out) or not os.path.isdir(out):
            sys.exit(f"make-sample-disc: {out} exists and is not a folder")
        if not looks_like_disc(out):
            sys.exit(f"make-sample-disc: {out} does not look like a disc folder; leaving it alone")
        shutil.rmtree(out)
    os.makedirs(out)
    folders = set()
    for rel in files:
        parts = rel.split("/")
        for i in range(1, len(parts)):
            folders.add("/".join(parts[:i]))
    for rel in sorted(folders):
        os.makedirs(os.path.join(out, rel), exist_ok=True)
    for rel in sorted(files):
        path = os.path.join(out, rel)
        with open(path, "wb") as fh:
            fh.write(files[rel])
        os.chmod(path, 0o644)
        os.utime(path, (FIXED_MTIME, FIXED_MTIME))
    # Deepest folders first: a folder's time is set after the last change inside it.
    for rel in sorted(folders, key=lambda r: (-r.count("/"), r)) + [""]:
        path = os.path.join(out, rel) if rel else out
        os.chmod(path, 0o755)
        os.utime(path, (FIXED_MTIME, FIXED_MTIME))
