export type TextFieldType = "text" | "password" | "email" | "number" | "telephone" | "date";

/** Whether `value` fails the rule of a field of `type` (the rule applies only once it is touched). */
export function isFieldValueInvalid(type: TextFieldType | undefined, value: string): boolean {
  switch (type ?? "text") {
    case "text":
      return value.length < 3;
    case "password":
      return value.length < 6;
    case "email":
      return value.length < 5 || !value.includes("@");
    case "number":
      return !(Number(value) >= 1);
    case "telephone":
      return value.length !== 11;
    case "date":
      return value === "";
  }
}
