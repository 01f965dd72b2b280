const upperFirst = (word: string): string => (word ? word.charAt(0).toUpperCase() + word.slice(1) : word);

/** Sentence casing: lower-cases, then capitals after each ". ". No text gives "Nill". */
export function SentenceCase(text?: string | null): string {
  if (text === undefined || text === null) return "Nill";
  return text.toLowerCase().split(". ").map(upperFirst).join(". ");
}

/**
 * Name casing (`NameCase(text)`): trimmed, words capitalised, runs of spaces collapsed.
 * Short-name casing (`NameCase(text, short)`, any second argument): texts over 5 characters
 * (counted before trimming) get capitalised words with their spacing kept; shorter ones are
 * upper-cased whole, so "jss1" reads "JSS1". No text gives "Nill".
 */
export function NameCase(text?: string | null, short?: unknown): string {
  if (text === undefined || text === null) return "Nill";
  if (short === undefined) {
    return text.trim().toLowerCase().split(" ").filter(Boolean).map(upperFirst).join(" ");
  }
  if (text.length > 5) {
    return text.trim().toLowerCase().split(" ").map(upperFirst).join(" ");
  }
  return text.trim().toUpperCase();
}

/** Name casing of a student record's first and last names, joined by a space. */
export function FullName(record: { firstName?: unknown; lastName?: unknown } | null | undefined): string {
  const first = typeof record?.firstName === "string" ? record.firstName : "";
  const last = typeof record?.lastName === "string" ? record.lastName : "";
  return NameCase(`${first} ${last}`);
}

/** Whole years from `date` to `now` by year and month only (days are not compared). */
export function GetAge(date: string | number | Date, now: Date = new Date()): number {
  const born = new Date(date);
  let age = now.getFullYear() - born.getFullYear();
  if (now.getMonth() < born.getMonth()) age -= 1;
  return age;
}

/** The class at `index` of the school's education system, in short-name casing; "" when missing. */
export function className(student: unknown, index: number | null | undefined): string {
  if (index === null || index === undefined) return "";
  const school = (student as { school?: { educationSystem?: { classes?: unknown } } } | null)?.school;
  const classes = school?.educationSystem?.classes;
  if (!Array.isArray(classes)) return "";
  const entry: unknown = classes[index];
  return typeof entry === "string" ? NameCase(entry, true) : "";
}
