/* A C99 host on tessil/curvetta_c.h alone, doing what dispatch.cpp does: makes the control
 * through the class factory, draws a table through Invoke, saves the plot surface.
 * usage: dispatch-c OUT.bmp */
#include <stdio.h>
#include <string.h>
#include <tessil/curvetta_c.h>

static const tessil_guid kNullGuid;

static tessil_dispatch_id id_of(tessil_dispatch* control, const char* name) {
  tessil_char16 units[32];
  const tessil_char16* names[1];
  tessil_dispatch_id id = TESSIL_DISPID_UNKNOWN;
  size_t i;
  for (i = 0; name[i] != '\0' && i < 31; ++i) units[i] = (tessil_char16)name[i];
  units[i] = 0;
  names[0] = units;
  control->vtbl->get_ids_of_names(control, &kNullGuid, names, 1, 0, &id);
  return id;
}

/* Calls a method; the arguments stay ours. Returns 0 after printing the error. */
static int call(tessil_dispatch* control, const char* name, tessil_variant* arguments, uint32_t count,
                tessil_variant* result) {
  tessil_dispatch_parameters parameters;
  tessil_exception_info error;
  tessil_status status;
  parameters.arguments = arguments;
  parameters.named_argument_ids = NULL;
  parameters.argument_count = count;
  parameters.named_argument_count = 0;
  status = control->vtbl->invoke(control, id_of(control, name), &kNullGuid, 0,
                                 TESSIL_INVOKE_METHOD | TESSIL_INVOKE_PROPERTYGET, &parameters, result, &error, NULL);
  if (status == TESSIL_DISP_E_EXCEPTION) {
    fprintf(stderr, "dispatch-c: error %d\n", (int)error.number);
    tessil_exception_info_clear(&error);
  }
  return TESSIL_SUCCEEDED(status);
}

int main(int argc, char** argv) {
  tessil_class_factory* factory = NULL;
  tessil_control_hosting* hosting = NULL;
  tessil_dispatch* control = NULL;
  /* Points (0, 0), (10, 5), (20, 2): subscript 1 is x, 2 is y, points from 1. */
  const tessil_array_dimension dimensions[2] = {{2, 1}, {3, 1}};
  const double points[6] = {0, 0, 10, 5, 20, 2};
  tessil_variant draw[2], path, result, max_y;
  tessil_char16 units[4096];
  size_t i, length;
  int ok;

  if (argc != 2 || (length = strlen(argv[1])) >= 4096) return fprintf(stderr, "usage: dispatch-c OUT.bmp\n"), 2;
  if (TESSIL_FAILED(DllGetClassObject(&TESSIL_CLSID_CURVETTA, &TESSIL_IID_CLASS_FACTORY, (void**)&factory)) ||
      TESSIL_FAILED(factory->vtbl->create_instance(factory, NULL, &TESSIL_IID_DISPATCH, (void**)&control)))
    return fprintf(stderr, "dispatch-c: cannot create the control\n"), 1;
  factory->vtbl->release(factory);
  /* The host sizes and shows the control as it places it: 6495 x 4710 twips. */
  if (TESSIL_SUCCEEDED(control->vtbl->query_interface(control, &TESSIL_IID_CONTROL_HOSTING, (void**)&hosting))) {
    hosting->vtbl->resize(hosting, 6495, 4710);
    hosting->vtbl->show(hosting);
    hosting->vtbl->release(hosting);
  }

  memset(draw, 0, sizeof draw);
  memset(&result, 0, sizeof result);
  memset(&max_y, 0, sizeof max_y);
  draw[0].tag = TESSIL_VT_I2; /* last argument first: col, then tabla */
  draw[0].value.integer = 1;
  draw[1].tag = TESSIL_VT_ARRAY | TESSIL_VT_R8;
  draw[1].value.array = tessil_array_create_double(dimensions, 2);
  if (draw[1].value.array == NULL) return 1;
  memcpy(draw[1].value.array->data, points, sizeof points);
  ok = call(control, "drawLinear", draw, 2, &result);
  tessil_variant_clear(&draw[1]);

  for (i = 0; i < length; ++i) units[i] = (tessil_char16)(unsigned char)argv[1][i]; /* an ASCII path */
  memset(&path, 0, sizeof path);
  path.tag = TESSIL_VT_TEXT;
  path.value.text = tessil_text_alloc(units, (uint32_t)length);
  ok = ok && call(control, "saveGraph", &path, 1, &result);
  tessil_variant_clear(&path);
  ok = ok && call(control, "getMaxY", NULL, 0, &max_y);
  if (ok) printf("maxY=%g\n", max_y.value.real);
  control->vtbl->release(control);
  return ok ? 0 : 1;
}
