#pragma once

class frmMainForm;

// The Save action: proposes a destination and opens the destination dialog, which copies.
void SaveSelectedFiles(frmMainForm& f);
