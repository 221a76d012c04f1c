#pragma once
// The printable page of the material list Fj_List: the page Pic2(0) with its title, the four header
// lines, the table frame, 28 rows (XHLab, FJLab) and the page number under the table (PageLab), each
// control with its print codes, so the form-page renderer prints it like an application form page.
#include "forms/FormDesign.h"

// Places of the rows: row j (0..27) at this page top.
int MaterialListRowTop(int row);

const FormDesign& MaterialListDesign();
