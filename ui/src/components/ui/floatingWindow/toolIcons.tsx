import { Svg as ToolIcon } from "../icons";

export { CloseIcon as CloseToolIcon } from "../icons";

export const CalculatorIcon = () => (
  <ToolIcon>
    <rect x="4" y="2" width="16" height="20" rx="2" />
    <path d="M8 6h8M8 11h.01M12 11h.01M16 11h.01M8 15h.01M12 15h.01M16 15v3M8 18h.01M12 18h.01" />
  </ToolIcon>
);

export const NotebookIcon = () => (
  <ToolIcon>
    <path d="M6 2h12a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2H6z" />
    <path d="M2 6h4M2 10h4M2 14h4M2 18h4M10 7h6M10 11h6" />
  </ToolIcon>
);

export const MoveIcon = () => (
  <ToolIcon>
    <path d="M12 2v20M2 12h20M12 2l-3 3M12 2l3 3M12 22l-3-3M12 22l3-3M2 12l3-3M2 12l3 3M22 12l-3-3M22 12l-3 3" />
  </ToolIcon>
);
