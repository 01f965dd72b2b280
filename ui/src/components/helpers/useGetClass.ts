import { useAppSelector } from "../../store/Store";
import { className } from "./casing";

/** The signed-in student's class name at `index`, in short-name casing; "" when unknown. */
export function useGetClass(index: number | null | undefined): string {
  const student = useAppSelector((state) => state.student.student);
  return className(student, index);
}
