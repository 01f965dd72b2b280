import type { SVGProps } from "react";

type IconProps = SVGProps<SVGSVGElement> & { size?: string };

function Svg({ size = "1em", children, ...rest }: IconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      {...rest}
    >
      {children}
    </svg>
  );
}

export const CheckIcon = (p: IconProps) => (
  <Svg {...p}>
    <circle cx="12" cy="12" r="10" />
    <path d="m8 12 3 3 5-6" />
  </Svg>
);

export const CloseIcon = (p: IconProps) => (
  <Svg {...p}>
    <path d="M18 6 6 18M6 6l12 12" />
  </Svg>
);

export const CalendarIcon = (p: IconProps) => (
  <Svg {...p}>
    <rect x="3" y="4" width="18" height="18" rx="2" />
    <path d="M16 2v4M8 2v4M3 10h18" />
  </Svg>
);

export const WarningIcon = (p: IconProps) => (
  <svg width={p.size ?? "1em"} height={p.size ?? "1em"} viewBox="0 0 24 24" aria-hidden="true" className={p.className}>
    <path fill="currentColor" d="M12 2.5c.6 0 1.1.3 1.4.8l9.3 16.2c.6 1-.1 2.2-1.3 2.2H2.6c-1.2 0-1.9-1.2-1.3-2.2L10.6 3.3c.3-.5.8-.8 1.4-.8Z" />
    <path stroke="#ffffff" strokeWidth={2.2} strokeLinecap="round" d="M12 9v5" />
    <circle cx="12" cy="17.5" r="1.3" fill="#ffffff" />
  </svg>
);
