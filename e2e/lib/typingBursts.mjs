const WORDS = "plants make food in their leaves light is trapped by chlorophyll water rises through the xylem and oxygen is given out".split(" ");

/**
 * A student's typing: each call gives 20 to 40 characters of words ending in a space, from a
 * seeded sequence, so two runs of a benchmark type the same text.
 */
export function typingBursts() {
  let seed = 7;
  const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed / 2147483648);
  return () => {
    const length = 20 + Math.floor(next() * 21);
    let text = "";
    while (text.length < length) text += WORDS[Math.floor(next() * WORDS.length)] + " ";
    return text.slice(0, length - 1).trimEnd() + " ";
  };
}
